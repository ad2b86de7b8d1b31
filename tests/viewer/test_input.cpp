// Request lines on standard input: how each line is read and that the reader ends with its input.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <QVariant>

#include <memory>
#include <stdexcept>

#include <unistd.h>

#include "PDFInput.h"
#include "ViewerTestSupport.h"

namespace {

// A reader on the read end of a pipe, opened as the program opens its standard input.
struct PipeReader {
    int fds[2] = {-1, -1};
    QFile device;
    std::unique_ptr<PDFInput> reader;
    PipeReader()
    {
        if (::pipe(fds) != 0)
            throw std::runtime_error("pipe");
        device.open(fds[0], QIODevice::ReadOnly | QIODevice::Text | QIODevice::Unbuffered);
        reader = std::make_unique<PDFInput>(nullptr, &device);
    }
    ~PipeReader()
    {
        if (fds[1] >= 0)
            ::close(fds[1]);
        reader.reset();
        ::close(fds[0]);
    }
    void write(const QByteArray& bytes) { ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), bytes.size()); }
    void closeWriter()
    {
        ::close(fds[1]);
        fds[1] = -1;
    }
};

struct RequestCase {
    const char* line;
    const char* kind;  // "page", "show" or "section"
    double page;
    const char* section;
};

// A number (white space around it allowed) is a position, exactly "\n" raises the window, and
// any other line is a section name, passed on with its line end.
constexpr RequestCase kRequests[] = {
    {"3\n", "page", 3.0, ""},         {"  7  \n", "page", 7.0, ""},
    {"2.5\n", "page", 2.5, ""},       {"-4\n", "page", -4.0, ""},
    {"1e1\n", "page", 10.0, ""},      {"\n", "show", 0, ""},
    {"\r\n", "show", 0, ""},          {"7a\n", "section", 0, "7a\n"},
    {"   \n", "section", 0, "   \n"}, {"horn_profile\n", "section", 0, "horn_profile\n"},
};

}  // namespace

TEST(RequestInput, EachLineIsOneRequestOfItsKind)
{
    for (const RequestCase& c : kRequests) {
        SCOPED_TRACE(QByteArray(c.line).toPercentEncoding().constData());
        PipeReader pipe;
        QSignalSpy pages(pipe.reader.get(), &PDFInput::GoToPageEvent);
        QSignalSpy shows(pipe.reader.get(), &PDFInput::ShowApplicationEvent);
        QSignalSpy sections(pipe.reader.get(), &PDFInput::GoToSectionEvent);
        pipe.reader->start();
        pipe.write(c.line);
        ASSERT_TRUE(viewertest::waitFor([&] { return pages.size() + shows.size() + sections.size() > 0; }));
        const std::string kind = c.kind;
        if (kind == "page") {
            ASSERT_EQ(pages.size(), 1);
            EXPECT_DOUBLE_EQ(pages[0][0].toDouble(), c.page);
        } else if (kind == "show") {
            EXPECT_EQ(shows.size(), 1);
        } else {
            ASSERT_EQ(sections.size(), 1);
            EXPECT_EQ(sections[0][0].toString(), QString(c.section));
        }
        EXPECT_EQ(pages.size() + shows.size() + sections.size(), 1);
    }
}

TEST(RequestInput, RequestsArriveInOrderWithoutWaitingForMoreInput)
{
    PipeReader pipe;
    QList<QString> seen;
    QObject::connect(pipe.reader.get(), &PDFInput::GoToPageEvent,
                     [&](double p) { seen << "page " + QString::number(p); });
    QObject::connect(pipe.reader.get(), &PDFInput::GoToSectionEvent,
                     [&](QString s) { seen << "section " + s.trimmed(); });
    QObject::connect(pipe.reader.get(), &PDFInput::ShowApplicationEvent, [&] { seen << "show"; });
    pipe.reader->start();
    pipe.write("1\n");
    ASSERT_TRUE(viewertest::waitFor([&] { return seen.size() == 1; }));  // the pipe is still open
    pipe.write("coor_sys\n\n4\n");
    ASSERT_TRUE(viewertest::waitFor([&] { return seen.size() == 4; }));
    EXPECT_EQ(seen, (QList<QString>{"page 1", "section coor_sys", "show", "page 4"}));
}

TEST(RequestInput, LongLineArrivesInPiecesOfAtMost1000Bytes)
{
    PipeReader pipe;
    QSignalSpy sections(pipe.reader.get(), &PDFInput::GoToSectionEvent);
    pipe.reader->start();
    pipe.write(QByteArray(1500, 'x') + "\n");
    ASSERT_TRUE(viewertest::waitFor([&] { return sections.size() == 2; }));
    EXPECT_EQ(sections[0][0].toString().size(), 999);  // readLine(1000) keeps room for its terminator
    EXPECT_EQ(sections[1][0].toString(), QString(501, 'x') + "\n");
}

TEST(RequestInput, EndOfInputEndsTheReaderWithoutARequest)
{
    PipeReader pipe;
    QSignalSpy pages(pipe.reader.get(), &PDFInput::GoToPageEvent);
    QSignalSpy sections(pipe.reader.get(), &PDFInput::GoToSectionEvent);
    QSignalSpy shows(pipe.reader.get(), &PDFInput::ShowApplicationEvent);
    pipe.reader->start();
    pipe.write("5\n");
    pipe.closeWriter();
    ASSERT_TRUE(viewertest::waitFor([&] { return pipe.reader->isFinished(); }, 3000));
    QCoreApplication::processEvents();
    EXPECT_EQ(pages.size(), 1);
    EXPECT_EQ(sections.size() + shows.size(), 0);
}

TEST(RequestInput, DestroyingAReaderThatWaitsForInputReturnsPromptly)
{
    auto pipe = std::make_unique<PipeReader>();
    pipe->reader->start();
    QThread::msleep(50);
    QElapsedTimer timer;
    timer.start();
    pipe->reader.reset();  // the writer is still open: the reader is waiting for a line
    EXPECT_LT(timer.elapsed(), 2000);
}
