// edi_export_test.cpp — the plot data export: the text format character by character and its
// options, the comma locale, the file written through the save dialog and read back, a failed
// write, the plot window's quick view; and the example horn's field cuts exported and re-read.
#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include "EDIQuadSelector.h"
#include "EdiStatusWindows.h"
#include "PlotCurveParametric.h"
#include "PlotDataExporter.h"
#include "PlotHandler.h"
#include "PlotSetupLists.h"
#include "PlotViewer.h"
#include "SummaryTextBrowser.h"
#include "plot_test_support.h"

using namespace zoral::plot;
using namespace zoral::analysis;

namespace {

// Follows plot data from curves to exported text: exportText is compared directly, then the
// dialog's buttons write files or open the preview. The save dialog is replaced through
// saveNameAsker(), which is shared by the whole process, so a test puts fileDialogAsker() back
// before the locals captured by its lambda go away. plot_test::messages() is shared too and
// collects the reported failures. The Export fixture supplies one curve with two samples and one
// without; the last test takes its curves from an analysis run through selector and plot window,
// exports them and parses the file again.
std::unique_ptr<PlotCurveParametric> curve(const QString& title, std::vector<double> x, std::vector<double> y)
{
    auto c = std::make_unique<PlotCurveParametric>();
    c->setTitleText(title);
    c->setFileName("run/horn1.edi");
    c->setCurveData(x, y);
    return c;
}

// The text without its date line, which names the moment of the export.
QString withoutDate(QString text)
{
    // The multiline option lets ^ match after a line feed, since the date need not open the text,
    // and the pattern takes its own line feed along so that no blank line stays behind.
    static const QRegularExpression date("^# \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\n",
                                         QRegularExpression::MultilineOption);
    // Without a date line the removal would do nothing, so this helper suits only texts exported
    // with the header on.
    EXPECT_TRUE(date.match(text).hasMatch()) << text.toStdString();
    return text.remove(date);
}

// The dialogs receive plain pointers to these curves; the fixture owns them and outlives the
// dialogs, which are locals of the test bodies. messages() is cleared so that a test counts only
// its own.
class Export : public ::testing::Test {
protected:
    void SetUp() override
    {
        a = curve("Return loss", {1, 2}, {0.25, 0.5});
        b = curve("Empty", {}, {});
        plot_test::messages().clear();
    }
    std::unique_ptr<PlotCurveParametric> a, b;
};

TEST_F(Export, TextFollowsTheFormatCharacterByCharacter)
{
    PlotDataExporter dialog({a.get()}, "window", nullptr);
    EXPECT_EQ(dialog.objectName(), "PlotDataExporterClass");
    EXPECT_EQ(dialog.windowTitle(), "Export plot data");
    EXPECT_EQ(dialog.separator(), ", ");
    EXPECT_EQ(dialog.findChild<QSpinBox*>("spinBox_Digits")->value(), 6);
    EXPECT_FALSE(dialog.findChild<QRadioButton*>("radioButton_Raw")->isEnabled());
    EXPECT_EQ(withoutDate(dialog.exportText({a.get()}, true, true, true, ", ", 6)),
              "# KAVRO DATA EXPORT\n\n# Curve: Return loss\n# From : run/horn1.edi\n2\n"
              "1.000000E+00, 2.500000E-01\n2.000000E+00, 5.000000E-01\n\n");
    // The header is off in each case, so no date gets in and the whole text can be compared. A
    // formatted curve gives its sample count, one line per sample and a blank line, so an empty
    // curve still gives "0" and the blank line, while an empty list gives nothing. digits counts
    // the places after the point: 0.25 with 1 digit is 2.5E-01.
    const struct {
        bool formatted, header, label;
        QString separator;
        int digits;
        QList<PlotCurve*> curves;
        const char* text;
    } cases[] = {
        {true, false, false, "\t", 6, {a.get()}, "2\n1.000000E+00\t2.500000E-01\n2.000000E+00\t5.000000E-01\n\n"},
        {true, false, false, ", ", 1, {a.get()}, "2\n1.0E+00, 2.5E-01\n2.0E+00, 5.0E-01\n\n"},
        {true,
         false,
         false,
         ", ",
         15,
         {a.get()},
         "2\n1.000000000000000E+00, 2.500000000000000E-01\n2.000000000000000E+00, 5.000000000000000E-01\n\n"},
        {true, false, true, ", ", 6, {b.get()}, "# Curve: Empty\n# From : run/horn1.edi\n0\n\n"},
        {false,
         false,
         false,
         ", ",
         6,
         {a.get(), b.get()},
         "2\n# Raw data export has not yet been implemented.\n\n0\n# Raw data export has not yet been "
         "implemented.\n\n"},
        {true, false, false, ", ", 6, {}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dialog.exportText(c.curves, c.formatted, c.header, c.label, c.separator, c.digits), c.text) << c.text;
}

TEST_F(Export, CommaLocaleUsesSemicolonsAndDecimalCommas)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    PlotDataExporter dialog({a.get()}, "window", nullptr);
    // The default locale is back before the checks, yet the dialog still answers with semicolons
    // and decimal commas, so it has to keep the locale it met when it was built.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(dialog.findChild<QRadioButton*>("radioButton_CSV")->text(), "Semicolon separated");
    EXPECT_EQ(dialog.separator(), "; ");
    EXPECT_EQ(dialog.exportText({a.get()}, true, false, false, dialog.separator(), 6),
              "2\n1,000000E+00; 2,500000E-01\n2,000000E+00; 5,000000E-01\n\n");
    dialog.findChild<QRadioButton*>("radioButton_Tab")->setChecked(true);
    EXPECT_EQ(dialog.separator(), "\t");
}

TEST_F(Export, ExportButtonProposesNumberedNamesWritesAndRemembersTheFolder)
{
    QTemporaryDir dir;
    QSettings("KAVRO", "ZORAL").setValue("currentExportPath", dir.path());
    QStringList proposals;
    QString answer;
    PlotDataExporter::saveNameAsker() = [&](const QString&, const QString& proposed, const QString& filter,
                                            const QString&) {
        proposals << proposed;
        EXPECT_EQ(filter, "dat (*.dat);;*.* (*.*)");
        return answer.isEmpty() ? proposed : answer;
    };
    std::unique_ptr<PlotCurveParametric> c = curve("Second", {3}, {4});
    PlotDataExporter dialog({a.get(), c.get()}, "window", nullptr);
    auto* list = dialog.findChild<QListWidget*>("listWidget_Selection");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->selectedItems().size(), 2);
    list->item(0)->setSelected(false);  // only the second curve
    dialog.show();
    dialog.findChild<QPushButton*>("pushButton_Export")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(proposals.size(), 1);
    EXPECT_EQ(proposals[0], dir.filePath("kavro-export.dat"));
    QFile written(dir.filePath("kavro-export.dat"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(withoutDate(QString::fromUtf8(written.readAll())),
              "# KAVRO DATA EXPORT\n\n# Curve: Second\n# From : run/horn1.edi\n1\n3.000000E+00, 4.000000E+00\n\n");
    // The first file now exists, so the next proposal gets a number and does not overwrite it.
    // This click accepts the proposal and writes a second file.
    dialog.findChild<QPushButton*>("pushButton_Export")->click();
    EXPECT_EQ(proposals.value(1), dir.filePath("kavro-export_1.dat"));
    // A bare name gets the suffix; the folder chosen is remembered.
    QTemporaryDir other;
    answer = other.filePath("report");
    dialog.findChild<QPushButton*>("pushButton_Export")->click();
    EXPECT_TRUE(QFile::exists(other.filePath("report.dat")));
    EXPECT_EQ(QSettings("KAVRO", "ZORAL").value("currentExportPath").toString(), other.path());
    // Cancel in the save dialog writes nothing and keeps the export dialog open.
    PlotDataExporter::saveNameAsker() = [](const QString&, const QString&, const QString&, const QString&) {
        return QString();
    };
    // The earlier exports accepted the dialog and hid it; it has to be shown again for isVisible()
    // to tell cancelling from accepting.
    dialog.show();
    dialog.findChild<QPushButton*>("pushButton_Export")->click();
    EXPECT_TRUE(dialog.isVisible());
    PlotDataExporter::saveNameAsker() = plotexport::fileDialogAsker();
    EXPECT_TRUE(plot_test::messages().empty());
}

TEST_F(Export, FailedWriteIsReportedAndKeepsTheDialogOpen)
{
    QTemporaryDir dir;
    PlotDataExporter dialog({a.get()}, "window", nullptr);
    // Opening a file for writing does not create missing folders, and a fresh temporary folder has
    // none of these, so the write fails at the open.
    const QString target = dir.filePath("no/such/folder/data.dat");
    PlotDataExporter::saveNameAsker() = [&](const QString&, const QString&, const QString&, const QString&) {
        return target;
    };
    dialog.show();
    dialog.findChild<QPushButton*>("pushButton_Export")->click();
    PlotDataExporter::saveNameAsker() = plotexport::fileDialogAsker();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(QFile::exists(target));
    ASSERT_EQ(plot_test::messages().size(), 1u);
    EXPECT_EQ(plot_test::messages()[0].title, "Data export failed");
    EXPECT_TRUE(plot_test::messages()[0].text.startsWith("Could not open the file for writing: \n\n"));
    EXPECT_TRUE(plot_test::messages()[0].text.contains(target));
}

TEST_F(Export, ViewDataShowsThePreviewAndLeavesTheDialog)
{
    PlotDataExporter dialog({a.get()}, "window", nullptr);
    dialog.findChild<QSpinBox*>("spinBox_Digits")->setValue(3);
    dialog.findChild<QPushButton*>("pushButton_ViewData")->click();
    DataExportPreview* preview = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<DataExportPreview*>(w))
            preview = p;
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->windowTitle(), "Data export preview");
    // Only the end is compared, as the text may begin with a dated header. The three places after
    // the point show that the digits set in the dialog reach the preview.
    EXPECT_TRUE(preview->textView()->toPlainText().endsWith("2\n1.000E+00, 2.500E-01\n2.000E+00, 5.000E-01\n\n"));
    preview->close();
}

// The example horn's field cuts, chosen in the data selection dialog, exported from the plot window
// with 15 digits and read back: every number equals the curve's sample.
TEST(ExportExample, FieldCutsExportedAndReadBackEqual)
{
    ASSERT_FALSE(plot_test::exampleRun().empty()) << "zoral-analysis did not run the example";
    PlotViewer viewer;
    PlotHandler handler(nullptr, nullptr, &viewer, "ZORAL");
    handler.setDataFolder(QDir(QString::fromStdString(plot_test::exampleRun().string())));
    EDIQuadSelector selector(&handler, zoral::analysis::fieldCutPlotSetup());
    ASSERT_TRUE(selector.setFile("pattern.edi", {"Example"}));
    QList<std::shared_ptr<PlotCurve>> made;
    QMap<int, AxisDescription> axes;
    QPair<QString, QString> typeTitle;
    selector.configure(made, {{"Frequency", 1}}, {"Example"}, true, false, axes, typeTitle);
    ASSERT_EQ(made.size(), 6);  // three cuts, two components
    QList<QDomElement> elements;
    // The window builds its own curves from these XML elements, so the file is later compared with
    // window->curves() and not with made.
    for (const auto& c : made)
        elements << c->toXml(true, nullptr);
    PlotSetup setup{typeTitle.first, typeTitle.second, axes};
    PlotWidget* window = handler.plotCurves(&setup, elements, nullptr, true);
    ASSERT_TRUE(window);
    const QList<PlotCurve*> curves = window->curves();
    ASSERT_EQ(curves.size(), 6);

    QTemporaryDir dir;
    const QString target = dir.filePath("cuts.dat");
    PlotDataExporter::saveNameAsker() = [&](const QString&, const QString&, const QString&, const QString&) {
        return target;
    };
    // The exporter has to be installed before dataExporter() is called; that call returns with the
    // dialog in place as a child of the window, where findChild picks it up.
    PlotDataExporter::installForPlotWindows();
    PlotWidget::dataExporter()(window, curves, false);
    auto* dialog = window->findChild<PlotDataExporter*>();
    ASSERT_TRUE(dialog);
    dialog->findChild<QSpinBox*>("spinBox_Digits")->setValue(15);
    dialog->findChild<QPushButton*>("pushButton_Export")->click();
    PlotDataExporter::saveNameAsker() = plotexport::fileDialogAsker();

    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    int line = 3;  // after the header lines
    // value() gives an empty string past the end, so a file that is too short fails a comparison
    // instead of being read out of range.
    for (PlotCurve* c : curves) {
        ASSERT_EQ(lines.value(line++), "# Curve: " + c->title().text());
        ASSERT_EQ(lines.value(line++), "# From : pattern.edi");
        ASSERT_EQ(lines.value(line++).toULongLong(), c->dataSize());
        for (std::size_t i = 0; i < c->dataSize(); ++i) {
            const QStringList numbers = lines.value(line++).split(", ");
            // The check guards numbers[1] below. line has already moved on by one, so the message
            // gives the line number counted from 1.
            ASSERT_EQ(numbers.size(), 2) << line;
            const QPointF p = c->sample(i);
            // 15 places after the point leave a rounding error of at most 5e-16 relative to the
            // number, well inside the tolerance. The max with 1 makes the tolerance absolute for
            // small numbers, where a relative one would shrink towards nothing.
            EXPECT_NEAR(numbers[0].toDouble(), p.x(), 1e-14 * std::max(1.0, std::abs(p.x()))) << line;
            EXPECT_NEAR(numbers[1].toDouble(), p.y(), 1e-13 * std::max(1.0, std::abs(p.y()))) << line;
        }
        ASSERT_EQ(lines.value(line++), "");
    }
    // The text ends in a line feed, so split leaves one empty entry after it: "a\n\n" gives three
    // entries, of which two are read. Further text after the last curve would fail here.
    EXPECT_EQ(line, lines.size() - 1);  // the last line feed ends the file
}

}  // namespace
