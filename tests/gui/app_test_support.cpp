// app_test_support.cpp — scripted answers and the modal closer.
#include "app_test_support.h"

#include "ChannelCom.h"
#include "PropertyEditor.h"
#include "ValueLineEdits.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace zoral::widgets;

namespace app_test {

int propertyRowOf(zoral::views::DataModel* model, const QString& title, const QString& name)
{
    bool inside = title.isEmpty();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QString text = model->data(model->index(r, 0), Qt::DisplayRole).toString();
        if (model->isHeaderRow(r))
            inside = text == title;
        else if (inside && text == name)
            return r;
    }
    return -1;
}

UnwrittenFifo::UnwrittenFifo(const QString& path) : m_path(QFile::encodeName(path))
{
    EXPECT_EQ(::mkfifo(m_path.constData(), 0600), 0) << m_path.constData() << ": " << std::strerror(errno);
    m_watch = std::thread([this] {
        // Opening for writing without waiting succeeds only while a reader has the fifo open.
        while (!m_stop) {
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_opened = true;
                ::close(fd);  // the reader sees the end of the file
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

UnwrittenFifo::~UnwrittenFifo()
{
    m_stop = true;
    m_watch.join();
    ::unlink(m_path.constData());
}

ScriptedUser::ScriptedUser()
{
    m_oldQuestion = zoral::app::setQuestionHandler([this](QWidget*, const zoral::app::Question& q) {
        questions.push_back(q);
        if (answers.empty())
            return q.defaultButton == QMessageBox::NoButton ? QMessageBox::Ok : q.defaultButton;
        const QMessageBox::StandardButton a = answers.front();
        answers.pop_front();
        return a;
    });
    m_oldFiles = zoral::app::setFileDialogHandler(
        [this](zoral::app::FileDialogKind, const QString& caption, const QString&, const QString&, const QString&) {
            fileCaptions.push_back(caption);
            if (files.empty())
                return QString();
            const QString f = files.front();
            files.pop_front();
            return f;
        });
}

ScriptedUser::~ScriptedUser()
{
    zoral::app::setQuestionHandler(m_oldQuestion);
    zoral::app::setFileDialogHandler(m_oldFiles);
}

QStringList ScriptedUser::texts() const
{
    QStringList t;
    for (const auto& q : questions)
        t << q.text;
    return t;
}

struct ModalCloser::Impl {
    QTimer timer;
    QStringList titles, keep;
};

ModalCloser::ModalCloser(QStringList keep) : m_impl(new Impl)
{
    m_impl->keep = std::move(keep);
    QObject::connect(&m_impl->timer, &QTimer::timeout, [this] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (d && !m_impl->keep.contains(d->windowTitle())) {
            m_impl->titles << d->windowTitle();
            d->reject();
        }
    });
    m_impl->timer.start(20);
}

ModalCloser::~ModalCloser() { delete m_impl; }

QStringList ModalCloser::closedTitles() const { return m_impl->titles; }

QString copyExampleProject(const QString& folder)
{
    namespace fs = std::filesystem;
    const fs::path examples = fs::path(ZORAL_SOURCE_DIR) / "examples", to = folder.toStdString();
    fs::copy(examples / "horn.zoral", to / "horn.zoral");
    fs::copy(examples / "horn.zoral_data", to / "horn.zoral_data", fs::copy_options::recursive);
    return QString::fromStdString((to / "horn.zoral").string());
}

pid_t analysisProgramWriting(const QString& outFile)
{
    namespace fs = std::filesystem;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        const std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (cmdline.find("background") != std::string::npos && cmdline.find(outFile.toStdString()) != std::string::npos)
            return static_cast<pid_t>(std::stol(name));
    }
    return 0;
}

bool killAnalysisProgramAndAwaitTheNext(zoral::app::ZoralGUI& gui)
{
    const QString firstOut = gui.proxy()->channel()->outFile();
    const pid_t first = analysisProgramWriting(firstOut);
    if (first <= 0 || ::kill(first, SIGKILL) != 0)
        return false;
    QElapsedTimer clock;
    clock.start();
    while (gui.proxy()->channel()->outFile() == firstOut && clock.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return gui.proxy()->channel()->outFile() != firstOut && gui.proxy()->channel()->isConnected();
}

void typeValue(TUnitLineEdit* field, const QString& text)
{
    QLineEdit* line = field->findChild<QLineEdit*>();
    line->setText(text);
    emit line->editingFinished();
}

ModalAnswers::ModalAnswers()
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        for (std::size_t i = 0; i < m_answers.size(); ++i)
            m_answers[i](modal);
    });
    m_timer.start(100);
}

void settle()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

std::map<QString, QByteArray> snapshot(const QString& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = it.fileInfo().isDir() ? QByteArray("<folder>") : bytesOf(path);
    }
    return files;
}

}  // namespace app_test
