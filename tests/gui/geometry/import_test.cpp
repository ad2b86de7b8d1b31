// import_test.cpp — the legacy horn file: a well-formed file read into a corrugation list, the
// refusals with their texts, file and line, the bounds, and the object names made from file names.
#include "HornModuleCorrugationList.h"
#include "TError.h"
#include "geometry_fixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zoral::values;
using namespace zoral::link;

using namespace geometry_test;
using namespace zoral::geometry;

namespace {

class HornFile : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& contents)
    {
        const QString path = m_dir.path() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contents);
        return path;
    }
    std::shared_ptr<HornModuleCorrugationList> module()
    {
        m_list = make("corrugation_list");
        return HornModuleCorrugationList::create(nullptr, m_list);
    }
    QTemporaryDir m_dir;
    zoral::link::ClassBasePtr m_list;
};

const QByteArray kTwoModules =
    "title line\nsecond\nthird\n2\n10.0 0.0 12.0 0.0 5.0 5.0\n12.0 14.0 15.0 3.0 2.5D+00 2.5d+00\n"
    "a\nb\nc\nd\n58\n";

TEST_F(HornFile, ReadsModulesUnitAndConductivity)
{
    const auto m = module();
    m->readHornFile(write("2nd-horn.inp", kTwoModules));
    const auto& rows = members::rows9Of(m_list, "corrugations");
    ASSERT_EQ(rows.size(), 2u);
    const double expected[2][9] = {{10, 0, 12, 0, 5, 5, 1, 1, 1}, {12, 14, 15, 3, 2.5, 2.5, 1, 1, 1}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 9; ++c)
            EXPECT_EQ(rows[r][c].value(), expected[r][c]) << r << "," << c;
    EXPECT_EQ(members::itemText(m_list, "length_unit"), "mm");
    EXPECT_EQ(members::unitOf(m_list, "conductivity").value(), 5.8e7);
    EXPECT_EQ(members::unitOf(m_list, "conductivity").unit(), "S/m");
    EXPECT_NEAR(m->length().value(), 0.015, 1e-15);
    EXPECT_NEAR(m->maxRadius().value(), 0.015, 1e-15);
}

TEST_F(HornFile, CountLineMayComeLater)
{
    // Line 5 holds five numbers and a comment: the module count is on line 5 and modules start on 6.
    const auto m = module();
    m->readHornFile(write("late.inp",
                          "1\n2\n3\n4\n1 # five numbers follow: 1 2 3 4 5\n"
                          "3 0 4 0 1 1 # a comment's words are extra fields\na\nb\nc\nd\n1.25D+01\n"));
    ASSERT_EQ(members::rows9Of(m_list, "corrugations").size(), 1u);
    EXPECT_EQ(members::unitOf(m_list, "conductivity").value(), 12.5e6);
    // Windows line ends read the same.
    const auto crlf = module();
    QByteArray windows = kTwoModules;
    windows.replace("\n", "\r\n");
    crlf->readHornFile(write("crlf.inp", windows));
    EXPECT_EQ(members::rows9Of(m_list, "corrugations").size(), 2u);
}

struct Refusal {
    const char* name;
    QByteArray contents;
    const char* message;  // the text before the file and line
    int line;             // 0: no line given
};

TEST_F(HornFile, MalformedFilesAreRefusedWithFileAndLine)
{
    const QByteArray longLine(1022, 'x');  // with its line end: 1023 bytes
    const Refusal cases[] = {
        {"five lines", "1\n2\n3\n1\n1 2 3 4 5 6\n", "Too few lines in file.\nImport failed!", 5},
        {"module line of five fields", "1\n2\n3\n1\n1 2 3 4 5\n1 2 3 4 5\na\nb\nc\nd\n1\n",
         "Failed to find start of module geometry section.\nImport failed!", 0},
        {"tab-separated fields", "1\n2\n3\n1\n1\t2\t3\t4\t5\t6\n\n",
         "Failed to find start of module geometry section.\nImport failed!", 0},
        {"negative count", "1\n2\n3\n-1\n1 2 3 4 5 6\na\n",
         "Failed to find start of module geometry section.\nImport failed!", 0},
        {"double exponent letter", "1\n2\n3\n2\n1 2 3 4 5 6\n1 2 3 4 5 1.5DD+00\na\nb\nc\nd\n1\n",
         "Failed to read value into field! ", 6},
        {"missing module lines", "1\n2\n3\n9\n1 2 3 4 5 6\n1 2 3 4 5 6\n",
         "Not enough module lines in file.\nImport failed!", 6},
        {"short module line", "1\n2\n3\n2\n1 2 3 4 5 6\n1 2 3\na\nb\nc\nd\n1\n", "Wrong number of fields", 6},
        {"not a number", "1\n2\n3\n2\n1 2 3 4 5 6\n1 2 x 4 5 6\na\nb\nc\nd\n1\n", "Failed to read value into field! ",
         6},
        {"infinite radius", "1\n2\n3\n1\n1 2 inf 4 5 6\na\nb\nc\nd\ne\n1\n",
         "Failed to find start of module geometry section.\nImport failed!", 0},
        {"no SIGMA line", "1\n2\n3\n1\n1 2 3 4 5 6\na\nb\nc\n",
         "Could not read SIGMA value from file, too few lines.\nImport failed!", 8},
        {"empty SIGMA line", "1\n2\n3\n1\n1 2 3 4 5 6\na\nb\nc\nd\n\n", "Failed to read value into field! SIGMA", 10},
        {"SIGMA of blanks", "1\n2\n3\n1\n1 2 3 4 5 6\na\nb\nc\nd\n   ",
         "Failed to read value, no fields on line! SIGMA", 10},
        {"too many modules", "1\n2\n3\n100001\n1 2 3 4 5 6\n1 2 3 4 5 6\n",
         "Too many modules in file (more than 100000).\nImport failed!", 4},
        // Rows zoral-analysis would refuse in the corrugation list, in its words, with the row's line.
        {"stub radius above its step", "1\n2\n3\n2\n10 0 12 0 5 5\n12 16 15 3 2 2\na\nb\nc\nd\n58\n",
         "Error in corrugation number 2: The value of the inner radius of the coaxial stub is illegal.\nImport failed!",
         6},
        {"stub radius below its step", "1\n2\n3\n1\n10 9.5 12 3 5 5\na\nb\nc\nd\n58\n",
         "Error in corrugation number 1: The value of the inner radius of the coaxial stub is illegal.\nImport failed!",
         5},
        {"rows not joined", "1\n2\n3\n3\n10 0 12 0 5 5\n12 0 13 0 5 5\n13.1 0 14 0 5 5\na\nb\nc\nd\n58\n",
         "Error in corrugation number 3: The input radius of a section must match the output radius of the prev. "
         "section.\nImport failed!",
         7},
        {"negative stub length", "1\n2\n3\n1\n10 11 12 -3 5 5\na\nb\nc\nd\n58\n",
         "Error in corrugation number 1: The axial length of the coaxial stub is negative.\nImport failed!", 5},
        {"output radius zero", "1\n2\n3\n1\n10 0 0 0 5 5\na\nb\nc\nd\n58\n",
         "Error in corrugation number 1: The output radius must be positive.\nImport failed!", 5},
        {"no modules", "1\n2\n3\n0\n1 2 3 4 5 6\na\nb\nc\n58\n",
         "At least one basic element must be defined in a corrugation list.\nImport failed!", 4},
        {"conductivity zero", "1\n2\n3\n1\n10 0 12 0 5 5\na\nb\nc\nd\n0\n",
         "The conductivity must be positive.\nImport failed!", 10},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write("bad.inp", c.contents);
        const auto m = module();
        members::rows9Of(m_list, "corrugations").push_back({kavro::Real(1), 0, 1, 0, 1, 1, 1, 1, 1});
        try {
            m->readHornFile(path);
            ADD_FAILURE() << "accepted";
        } catch (const TParseError& e) {
            QString expected = QString(c.message) + "\nFile " + path;
            if (c.line > 0)
                expected += ", line " + QString::number(c.line);
            EXPECT_EQ(e.message, expected + ".");
        }
        EXPECT_EQ(members::rows9Of(m_list, "corrugations").size(), 1u);  // a refused file changes nothing
    }
}

TEST_F(HornFile, LineLengthAndMissingFile)
{
    const auto m = module();
    QByteArray ok = kTwoModules;
    ok.replace("title line", QByteArray(1021, 'x'));  // 1022 bytes with the line end: read
    EXPECT_NO_THROW(m->readHornFile(write("ok.inp", ok)));
    QByteArray tooLong = kTwoModules;
    tooLong.replace("second", QByteArray(1022, 'x'));
    const QString path = write("long.inp", tooLong);
    try {
        m->readHornFile(path);
        ADD_FAILURE();
    } catch (const TParseError&) {
        ADD_FAILURE() << "a read failure, not a parse failure";
    } catch (const TError& e) {
        EXPECT_EQ(e.message,
                  "Failed to read ZORAL file " + path + ". File contains line longer than 1024 chars!\nLine 2.");
    }
    const QString missing = m_dir.path() + "/none.inp";
    try {
        m->readHornFile(missing);
        ADD_FAILURE();
    } catch (const TError& e) {
        EXPECT_EQ(e.message, "Could not import ZORAL file " + missing + ", file does not exist!");
    }
}

TEST(HornFileNames, OnlySafeCharactersReachACommand)
{
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/x/2nd-horn.inp", "imp_2nd_horn"}, {"/x/a.b-c.inp", "a_b_c"},       {"/x/.inp", ""},
        {"/x/horn.v2.inp", "horn_v2"},       {"/x/x delete.inp", "x_delete"}, {"/x/_h.inp", "imp__h"},
        {"/x/h\xc3\xb6rn.inp", "h_rn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(importedHornName(QString::fromUtf8(c.path)), c.name);
    }
}

TEST(HornFileNames, EmptyNameStopsBeforeAnythingIsCreated)
{
    try {
        HornModuleCorrugationList::importHornFile("/tmp/.inp");
        FAIL();
    } catch (const TError& e) {
        EXPECT_TRUE(e.message.startsWith("Could not import ZORAL file /tmp/.inp"));
    }
}

}  // namespace
