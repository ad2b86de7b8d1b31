// The built manual against the class definitions zoral-analysis loads: every class and function
// has an index entry, and a section request on the viewer's standard-input path lands on a page
// that holds the name. The tutorial chapter's pages are kept as pictures for a look.
#include <gtest/gtest.h>

#include <poppler-qt5.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QScrollBar>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "Pagescope.h"
#include "PopplerDocument.h"
#include "ViewerTestSupport.h"
#include "framework/idl/class_tree.h"
#include "framework/idl/idl.h"

#ifdef ZORAL_MANUAL_PDF

namespace {

// Class and function names as the program's own reader finds them in the zoral.idl beside it.
std::vector<std::string> defined_names()
{
    int status = 0;
    zoral::IDL_LOAD(std::string(ZORAL_BIN_DIR) + "/zoral.idl", status);
    if (status != 0)
        return {};
    std::vector<std::string> classes, functions;
    int count = 0;
    zoral::IDL_CLASS_NAMES(classes, count);
    zoral::IDL_FUNCTION_NAMES(functions, count);
    std::vector<std::string> names;
    for (const std::string& c : classes)
        if (c != "root")
            names.push_back(c);
    names.insert(names.end(), functions.begin(), functions.end());
    return names;
}

// The write end of a pipe whose read end the window reads as its standard input.
struct RequestPipe {
    int fds[2] = {-1, -1};
    QFile device;
    RequestPipe()
    {
        if (::pipe(fds) != 0)
            throw std::runtime_error("pipe");
        device.open(fds[0], QIODevice::ReadOnly | QIODevice::Text | QIODevice::Unbuffered);
    }
    ~RequestPipe()
    {
        ::close(fds[1]);
        ::close(fds[0]);
    }
    void send(const std::string& line) { ASSERT_EQ(::write(fds[1], line.data(), line.size()), ssize_t(line.size())); }
};

}  // namespace

TEST(ManualIndex, EveryDefinedClassAndFunctionIsIndexedAndRequestsLandOnItsPage)
{
    const std::vector<std::string> names = defined_names();
    ASSERT_FALSE(names.empty()) << "zoral.idl could not be read";
    std::unique_ptr<Poppler::Document> pdf(Poppler::Document::load(ZORAL_MANUAL_PDF));
    ASSERT_TRUE(pdf);

    RequestPipe pipe;
    {
        Pagescope window;
        window.resize(1082, 643);
        window.show();
        window.openDocument(ZORAL_MANUAL_PDF);
        window.startInput(&pipe.device);
        QScrollBar* bar = window.verticalScrollBar();
        const auto landing = [&](double position) {
            return std::min(int(position * (window.model().pageHeight() + 12)), bar->maximum());
        };
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            const double position = window.model().FindSection(QString::fromStdString(name));
            ASSERT_GE(position, 0.0) << "no index entry";
            // From the first page, so that each request shows its own move.
            pipe.send("0\n");
            ASSERT_TRUE(viewertest::waitFor([&] { return bar->value() == 0; }));
            pipe.send(name + "\n");
            EXPECT_TRUE(viewertest::waitFor([&] { return bar->value() == landing(position); }))
                << "at " << bar->value() << ", expected " << landing(position);
            std::unique_ptr<Poppler::Page> page(pdf->page(int(position)));
            ASSERT_TRUE(page);
            EXPECT_TRUE(page->text(QRectF()).contains(QString::fromStdString(name)))
                << "page " << int(position) + 1 << " does not hold the name";
        }
    }
}

TEST(ManualPages, TutorialChapterIsKeptAsPagePictures)
{
    Pagescope window;
    window.resize(1082, 643);
    window.openDocument(ZORAL_MANUAL_PDF);
    const double first = window.model().FindSection("tutorial"), last = window.model().FindSection("tutorial_end");
    ASSERT_GE(first, 1.0);
    ASSERT_GE(last, first);
    const QString folder = QFileInfo(ZORAL_MANUAL_PDF).absolutePath() + "/tutorial_pages";
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    QProcess render;
    render.start("pdftoppm", {"-png", "-r", "60", "-f", QString::number(int(first) + 1), "-l",
                              QString::number(int(last) + 1), ZORAL_MANUAL_PDF, folder + "/tutorial"});
    ASSERT_TRUE(render.waitForFinished(60000)) << "pdftoppm (poppler-utils) did not run";
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    const QStringList pictures = QDir(folder).entryList({"tutorial*.png"}, QDir::Files, QDir::Name);
    EXPECT_EQ(pictures.size(), int(last) - int(first) + 1);
    for (const QString& name : pictures) {
        SCOPED_TRACE(name.toStdString());
        const QImage image(folder + "/" + name);
        ASSERT_FALSE(image.isNull());
        // A typeset page, not a blank one: even the chapter's last lines leave some hundreds of
        // pixels of ink at this resolution.
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        EXPECT_GT(dark, 200);
    }
}

#endif
