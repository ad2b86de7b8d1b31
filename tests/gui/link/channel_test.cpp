// channel_test.cpp — the channel and the launcher against the scripted fake analysis program:
// search, argv, admission by token, framing, reply kinds, asynchronous runs, list readers, end.
#include "ChannelCom.h"
#include "TError.h"
#include "ZoralConnector.h"
#include "gui_test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

using namespace zoral::values;
using namespace zoral::link;

using namespace gui_test;

namespace {

// Drives ZoralConnector and ChannelCom against a fake program whose replies are scripted as raw
// bytes, then checks both ends: what the GUI side returned, signalled, threw or showed, and what
// the fake recorded. Where sent commands are checked, the session is ended before the record is
// read. The first recorded message is the directory of the definition files, so a test's own
// commands start at index 1. The list reader and quoting tests need no program: they call static
// or free functions on bytes and texts built in the test.
std::vector<char> reply(const std::string& s)
{
    std::vector<char> v(s.begin(), s.end());
    v.push_back('\0');  // as the channel hands replies on
    return v;
}

}  // namespace

TEST(Launcher, StartsTheProgramWithItsArgumentsAndEndsWithQuit)
{
    FakeAnalysis fake;
    QString out, log;
    {
        // The braces destroy the connector, which ends the session: "quit" is recorded and the
        // files get their final names before they are checked below.
        std::unique_ptr<ZoralConnector> connector = fake.connect(&out, &log);
        ASSERT_TRUE(connector->channel());
        ASSERT_TRUE(connector->channel()->isConnected());
        EXPECT_EQ(connector->directory(), QString(FAKE_ANALYSIS_DIR));
        connector->channel()->request("browse real objects");
    }
    const std::vector<std::string> argv = fake.argv();
    ASSERT_EQ(argv.size(), 5u);
    EXPECT_EQ(argv[0], "background");
    EXPECT_TRUE(QRegularExpression("^127\\.0\\.0\\.1:[0-9]+$").match(QString::fromStdString(argv[1])).hasMatch());
    EXPECT_EQ(argv[2], "dummy.kmd");
    const QRegularExpression stamp("/zoral-[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}-[0-9]{2}-[0-9]{2}\\.(out|log)$");
    EXPECT_TRUE(stamp.match(QString::fromStdString(argv[3])).hasMatch()) << argv[3];
    // Both files carry one stamp: dropping the last three letters of the ".out" name leaves the
    // dot for "log".
    EXPECT_EQ(QString::fromStdString(argv[4]), out.left(out.size() - 3) + "log");
    EXPECT_EQ(QString::fromStdString(argv[3]), out);
    // The files live in a directory of this user's only.
    const QFileInfo dir(QFileInfo(out).absolutePath());
    // Any bit left after masking fails the test: 0700 passes, 0750 does not.
    EXPECT_EQ(dir.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                   QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());

    const std::vector<std::string> messages = fake.messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], FAKE_ANALYSIS_DIR);  // where the definition files are
    EXPECT_EQ(messages[1], "browse real objects");
    EXPECT_EQ(messages[2], "quit");
    // The end of the session takes the stamped name away and leaves Latest-, so the path handed
    // out by run() no longer exists.
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_TRUE(QFile::exists(dir.absoluteFilePath() + "/Latest-.out"));
    EXPECT_TRUE(QFile::exists(dir.absoluteFilePath() + "/Latest-.log"));
}

TEST(Launcher, SearchNeverLooksInTheCurrentDirectory)
{
    FakeAnalysis fake;
    // The fixture has just stored the fake's directory under this key; without the removal the
    // search would succeed there and say nothing about the current directory or PATH.
    QSettings("KAVRO", "ZORAL").remove(ZoralConnector::kSettingsKey);
    const QString here = QDir::currentPath();
    QDir::setCurrent(FAKE_ANALYSIS_DIR);  // a planted program in the current directory
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "relative/dir:/nonexistent");
    ZoralConnector connector(QString{});
    QSignalSpy failure(&connector, &ZoralConnector::connectionFailure);
    QString out, log;
    connector.run(nullptr, out, log);
    // Put back before the first ASSERT, which leaves the test at once when it fails and would pass
    // the changed directory and PATH on to later tests.
    QDir::setCurrent(here);
    qputenv("PATH", path);
    ASSERT_EQ(failure.count(), 1);
    EXPECT_EQ(failure[0][0].toString(), "Failed to locate the ZORAL background module.\n\nPlease contact support!");
    EXPECT_FALSE(connector.candidateDirectories().contains("relative/dir"));
    // No recorded argv means the fake was never started. run() has reported the failed search by
    // signal alone; a connection time-out makes it throw TError as well.
    EXPECT_TRUE(fake.argv().empty());
}

TEST(Launcher, FindsTheProgramOnPath)
{
    FakeAnalysis fake;
    QSettings("KAVRO", "ZORAL").remove(ZoralConnector::kSettingsKey);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray("/nonexistent:") + FAKE_ANALYSIS_DIR);
    ZoralConnector connector(QString{});
    EXPECT_TRUE(connector.findExecutable());
    qputenv("PATH", path);
    EXPECT_EQ(connector.executablePath(), QString(FAKE_ANALYSIS_DIR) + "/zoral-analysis");
}

TEST(Launcher, AdmitsOnlyThePeerWithTheToken)
{
    {
        FakeAnalysis fake;
        fake.setMode("intruder");  // a wrong connection first, then the real one
        std::shared_ptr<ChannelCom> channel = fake.channel();
        ASSERT_TRUE(channel->isConnected());
        channel->request("browse real objects");
        // The test's own share has to go first: endSession() drops the connector's share only, and
        // with this copy alive the channel would outlive it.
        channel.reset();
        fake.endSession();
        const std::vector<std::string> m = fake.messages();
        ASSERT_EQ(m.size(), 3u);  // everything went to the admitted peer
        EXPECT_EQ(m[2], "quit");
    }
    {
        FakeAnalysis fake;
        fake.setMode("no_token");
        auto connector = std::make_unique<ZoralConnector>(QString());
        // connect() of the fixture would wait 20 s for this failure, so the connector is made by
        // hand with a shorter time-out.
        connector->setConnectTimeout(2000);
        QSignalSpy failure(connector.get(), &ZoralConnector::connectionFailure);
        QString out, log;
        // The failure is reported in three ways, all checked here: the exception, the signal and
        // the message box.
        EXPECT_THROW(connector->run(nullptr, out, log), TError);
        ASSERT_EQ(failure.count(), 1);
        ASSERT_FALSE(userMessages().empty());
        EXPECT_EQ(userMessages().back().title, "zoral info");
        EXPECT_EQ(userMessages().back().text, "Timeout.. no connection to analysis module!");
        EXPECT_TRUE(fake.messages().empty());  // nothing was sent to the unproven peer
    }
}

TEST(Launcher, SilentProgramTimesOut)
{
    FakeAnalysis fake;
    fake.setMode("silent");
    auto connector = std::make_unique<ZoralConnector>(QString());
    connector->setConnectTimeout(1500);
    QString out, log;
    // run() has set out by the time it throws; the path is used below.
    EXPECT_THROW(connector->run(nullptr, out, log), TError);
    ASSERT_FALSE(userMessages().empty());
    EXPECT_EQ(userMessages().back().text, "Timeout.. no connection to analysis module!");
    // Nothing was connected, so the files are kept as the latest.
    connector.reset();
    EXPECT_TRUE(QFile::exists(QFileInfo(out).absolutePath() + "/Latest-.out"));
}

TEST(Channel, FramesTextAndRecordCommands)
{
    FakeAnalysis fake;
    std::shared_ptr<ChannelCom> channel = fake.channel();
    channel->request("browse real objects");
    channel->clearBuffer();
    channel->appendRecord("abc");
    channel->appendRecord(QString(140, 'x'));
    // Two records of 132 bytes: the short text is padded, the long one loses its last 8
    // characters.
    EXPECT_EQ(channel->buffer().size(), 264u);
    channel->sendBuffer();
    EXPECT_FALSE(channel->send("x", 0));
    fake.endSession();
    const std::vector<std::string> m = fake.messages();
    ASSERT_GE(m.size(), 3u);
    EXPECT_EQ(m[1], "browse real objects");
    // sendBuffer() sends the whole buffer as one message, so both records are in m[2].
    EXPECT_EQ(m[2], record("abc") + std::string(132, 'x'));
}

// Paths and texts of any script reach the analysis program as their UTF-8 bytes, in records too,
// and come back the same in the program's replies; a character the channel cannot carry is refused
// with its place and code, and nothing of that command is sent.
TEST(Channel, TextsTravelAsUtf8AndWhatCannotTravelIsRefused)
{
    FakeAnalysis fake;
    std::shared_ptr<ChannelCom> channel = fake.channel();
    const QString path = QString::fromUtf8("/data/H\xc3\xb6rner 30 GHz/h\xc3\xb6rn \xc3\xa9.igs");
    channel->clearBuffer();
    channel->appendText("files write all " + path);
    channel->sendBuffer();
    channel->clearBuffer();
    channel->appendRecord(QString::fromUtf8("save_best_solution \xc3\xa9t\xc3\xa9"));
    // 131 bytes and a letter of two: the letter does not fit whole and is left out, not cut in two.
    channel->appendRecord(QString(131, 'x') + QString::fromUtf8("\xc3\xa9"));
    channel->sendBuffer();
    struct Refused {
        const char* what;
        QString text;
        const char* message;
    };
    // Places count from 1: "files write all a" has 17 characters, so the zero is character 18, and
    // the lone half after "title " is character 7.
    const Refused refused[] = {
        {"zero", QString("files write all a") + QChar(0) + "b",
         "The text \"files write all a<U+0000>b\" cannot be sent to zoral-analysis: its character 18 is U+0000, "
         "which the channel cannot carry: a command ends at its first zero byte."},
        {"half pair", QString("title ") + QChar(0xD83D) + "x",
         "The text \"title <U+D83D>x\" cannot be sent to zoral-analysis: its character 7 is U+D83D, half of a "
         "surrogate pair, which is no character and has no UTF-8 form."}};
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        channel->clearBuffer();
        try {
            channel->appendText(r.text);
            ADD_FAILURE() << "taken";
        } catch (const TError& e) {
            EXPECT_EQ(e.message, QString(r.message));
        }
        EXPECT_THROW(channel->appendRecord(r.text), TError);
        // A refused text must add nothing, not even its valid beginning, or the next command would
        // start with it.
        EXPECT_TRUE(channel->buffer().empty());
    }
    // A letter beyond the basic plane is a whole pair: taken.
    EXPECT_EQ(ChannelCom::commandBytes(QString::fromUtf8("\xf0\x9d\x84\x9e")), QByteArray("\xf0\x9d\x84\x9e"));
    fake.endSession();
    const std::vector<std::string> m = fake.messages();
    ASSERT_GE(m.size(), 3u);
    EXPECT_EQ(m[1], "files write all /data/H\xc3\xb6rner 30 GHz/h\xc3\xb6rn \xc3\xa9.igs");
    EXPECT_EQ(m[2], record("save_best_solution \xc3\xa9t\xc3\xa9") + std::string(131, 'x') + " ");
    // The test still holds its share of the channel here, so the loop accepts a record with or
    // without "quit"; anything else would be part of a refused text.
    for (std::size_t i = 3; i < m.size(); ++i)  // nothing of the refused texts
        EXPECT_EQ(m[i], "quit");

    // Names in a listing come back as the program wrote them.
    const std::string listed = record("incomplete") + dbl(1) + record("h\xc3\xb6rn_\xc3\xa9");
    EXPECT_EQ(ChannelCom::parseCountedRecordList(reply(listed), 1),
              QStringList({"incomplete", QString::fromUtf8("h\xc3\xb6rn_\xc3\xa9")}));
}

TEST(Channel, ReplyKindsBecomeErrorsWarningsAndResults)
{
    FakeAnalysis fake;
    // Each text of an error reply is followed by a blank in the exception, hence "a b " and "boom
    // " below.
    fake.script("err1", frame(record("error") + text("a") + text("b")));
    fake.script("err2", frame(record("  ERROR  ") + text("boom")));
    // The kind is compared whole, without regard to case or outer blanks: "  ERROR  " is an error,
    // "Error:" comes back as an ordinary reply.
    fake.script("notanerror", frame(record("Error:") + text("x")));
    fake.script("warn", frame(record("warning") + text("careful   now")));
    fake.script("info", frame(record("info") + text("hello")));
    // The text claims 50 bytes but has 5; the exception for this kind carries a fixed message
    // instead of that text.
    fake.script("fatal", frame(record("FATAL") + dbl(50) + "short"));
    std::shared_ptr<ChannelCom> channel = fake.channel();
    QSignalSpy warnings(channel.get(), &ChannelCom::transmitWarning);

    struct Case {
        const char* command;
        const char* error;  // nullptr: no error
    };
    const Case cases[] = {{"err1", "a b "},        {"err2", "boom "},
                          {"notanerror", nullptr}, {"warn", nullptr},
                          {"info", nullptr},       {"fatal", "Internal error in the analysis module encountered!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        try {
            const std::vector<char> r = channel->request(c.command);
            EXPECT_EQ(c.error, nullptr);
            // 132 bytes of the kind record and the zero byte the channel adds.
            EXPECT_GE(r.size(), 133u);  // the kind record comes back with the reply
        } catch (const TError& e) {
            ASSERT_NE(c.error, nullptr) << e.message.toStdString();
            EXPECT_EQ(e.message, c.error);
        }
    }
    // One warning from six requests: "info" raises none, and the run of blanks in the text has
    // become one.
    ASSERT_EQ(warnings.count(), 1);
    EXPECT_EQ(warnings[0][0].toString(), "Warning from analysis module");
    EXPECT_EQ(warnings[0][1].toString(), "careful now");
}

TEST(Channel, AsynchronousRepliesBecomeSignalsInOrder)
{
    FakeAnalysis fake;
    // Three messages in one segment: progress values, names, then the end of the run.
    fake.script("run", frame(record("progress_variables") + dbl(7) + dbl(3) + dbl(1) + dbl(2) + dbl(3)) +
                           frame(record("PROGRESS_NAMES_RESIDUALS") + dbl(2) + record("r1") + record(" r 2 ")) +
                           frame(record("ok")));
    std::shared_ptr<ChannelCom> channel = fake.channel();
    QSignalSpy variables(channel.get(), &ChannelCom::progressVariables);
    QSignalSpy names(channel.get(), &ChannelCom::progressNamesResiduals);
    QSignalSpy ok(channel.get(), &ChannelCom::okMessage);
    channel->clearBuffer();
    channel->appendText("run");
    channel->sendBufferAsync();
    // Waits up to 10 s but stops at the first ok; wait() runs the event loop while the replies
    // come in.
    for (int i = 0; i < 100 && ok.count() == 0; ++i)
        ok.wait(100);
    ASSERT_EQ(ok.count(), 1);
    ASSERT_EQ(variables.count(), 1);
    // The 7 is handed on by itself, and the 3 is the count of the values behind it.
    EXPECT_EQ(variables[0][0].toDouble(), 7);
    EXPECT_EQ(variables[0][1].value<QList<double>>(), QList<double>({1, 2, 3}));
    ASSERT_EQ(names.count(), 1);
    EXPECT_EQ(names[0][0].toStringList(), QStringList({"r1", "r 2"}));
    // The run is over: a later synchronous request gets its own reply.
    EXPECT_EQ(ChannelCom::kind(channel->request("browse real objects")), "objects");
}

TEST(Channel, ListReadersStayInsideTheReply)
{
    // Names: count 3 but only one whole field and a partial one follow.
    const std::string names = record("progress_names_variables") + dbl(3) + record("v1") + std::string(120, 'y');
    const QStringList n = ChannelCom::parseNameList(reply(names), 1);
    // One entry comes before the names, so two names were read: the whole one and the 120 bytes of
    // the cut one. The third announced name gets no entry.
    ASSERT_EQ(n.size(), 3);
    EXPECT_EQ(n[1], "v1");
    EXPECT_EQ(n[2], QString(120, 'y'));

    const std::string objects = record("objects") + dbl(2) + record("a") + record("linear_profile") + dbl(1) +
                                record("b") + record("coor_sys") + dbl(0);
    // Each item is a name, a type and a number; the number is left out of the list.
    EXPECT_EQ(ChannelCom::parseItemList(reply(objects), 2),
              QStringList({"objects", "a", "linear_profile", "b", "coor_sys"}));
    const std::string wrongCount = record("objects") + dbl(3) + record("a") + record("t") + dbl(1);
    // Items are taken all or none: with 3 announced and one present, even the complete one is
    // dropped. A NaN count, which equals nothing, ends the same way.
    EXPECT_EQ(ChannelCom::parseItemList(reply(wrongCount), 2), QStringList({"objects"}));
    const std::string nanCount = record("objects") + dbl(std::nan("")) + record("a") + record("t") + dbl(1);
    EXPECT_EQ(ChannelCom::parseItemList(reply(nanCount), 2), QStringList({"objects"}));

    const std::string counted = record("incomplete") + dbl(2) + record("x") + record("y");
    EXPECT_EQ(ChannelCom::parseCountedRecordList(reply(counted), 1), QStringList({"incomplete", "x", "y"}));
    const std::string shortList = record("incomplete") + dbl(5) + record("x");
    // Here the record that did arrive is kept although 5 were announced, unlike in the item list.
    EXPECT_EQ(ChannelCom::parseCountedRecordList(reply(shortList), 1), QStringList({"incomplete", "x"}));
    // Two doubles take 16 bytes; the 4 bytes left, "abc" and the zero, are too few for a third.
    EXPECT_EQ(ChannelCom::parseValueList(reply(dbl(1) + dbl(2) + "abc"), 0), QList<double>({1, 2}));
    EXPECT_TRUE(ChannelCom::parseValueList(reply("abc"), 8).isEmpty());
}

TEST(Channel, WithoutConnectionNothingIsSent)
{
    ChannelCom channel;
    // A channel that was never started answers with an empty reply, not an exception, so a caller
    // has to check the size before reading.
    EXPECT_TRUE(channel.request("browse real objects").empty());
    EXPECT_FALSE(channel.send("abc", 3));
}

TEST(Channel, QuotesArgumentsForASingleCommandLine)
{
    // The program's slashes are turned, and its blank makes it quoted. The empty argument needs
    // its "" or it would vanish from the line.
    EXPECT_EQ(quoteArguments("D:/Program Files/x.exe", {"background", "127.0.0.1:4711", ""}),
              "\"D:\\Program Files\\x.exe\"  background 127.0.0.1:4711 \"\"");
    // A backslash at the end goes behind the closing quote; in front of it, it would escape the
    // quote.
    EXPECT_EQ(quoteArguments("p", {"a b\\"}), "p  \"a b\"\\");
    EXPECT_EQ(quoteArguments("p", {"say \"hi\""}), "p  \"say \\\"hi\\\"\"");
}

namespace {
// A length prefix as the peer sends it, for lengths no real payload is made for.
std::string lengthBytes(std::uint32_t n)
{
    // Lowest byte first whatever the machine's order: 500, or 0x1f4, becomes f4 01 00 00. The
    // braces list four chars, so zero bytes count and the string has length 4.
    return {static_cast<char>(n & 0xff), static_cast<char>((n >> 8) & 0xff), static_cast<char>((n >> 16) & 0xff),
            static_cast<char>(n >> 24)};
}
}  // namespace

// A peer that stops inside a reply or announces more than any reply holds ends the connection at
// once or after the reply time-out, with a message that says what happened; it never freezes the GUI.
TEST(Channel, AStalledOrOversizedReplyEndsTheConnectionWithTheReason)
{
    struct Case {
        const char* name;
        std::string reply;
        QString reason;  // also the request's error
    };
    // 200 MB lies under the limit of 1073741824 (2^30), so the channel waits for the rest and
    // times out. 0x60000000 and 0xfffffff0 are refused on the length alone, the latter read as a
    // signed 32-bit number, -16.
    const Case cases[] = {
        {"announced 200 MB, sent 1000 bytes", lengthBytes(200u << 20) + std::string(1000, 'a'),
         "The analysis module stopped sending in the middle of a reply (1000 of 209715200 bytes arrived, then "
         "nothing for 0.5 s)."},
        {"stopped inside the length", lengthBytes(16).substr(0, 2),
         "The analysis module stopped sending in the middle of a reply (2 of the 4 length bytes arrived, then "
         "nothing for 0.5 s)."},
        {"announced 1.5 GiB", lengthBytes(0x60000000u) + "ok",
         "The analysis module announced a reply of 1610612736 bytes; a reply may hold at most 1073741824 bytes."},
        {"negative length", lengthBytes(0xfffffff0u) + "ok",
         "The analysis module announced a reply of -16 bytes; a reply may hold at most 1073741824 bytes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAnalysis fake;
        fake.script("stall", c.reply);
        std::shared_ptr<ChannelCom> channel = fake.channel();
        // Appears in the expected reasons as 0.5 s; the first two cases run into it, the other two
        // need no wait.
        channel->setReplyTimeout(500);
        QSignalSpy closed(channel.get(), &ChannelCom::connectionClosed);
        QElapsedTimer clock;
        clock.start();
        try {
            channel->request("stall");
            ADD_FAILURE() << "no error";
        } catch (const TError& e) {
            EXPECT_EQ(e.message, c.reason);
        }
        EXPECT_LT(clock.elapsed(), 3000);
        EXPECT_EQ(channel->lastFailure(), c.reason);
        const QString lost = "Lost connection to analysis engine\n\n" + c.reason;
        // Already emitted when request() throws, so no event loop is run before counting.
        ASSERT_EQ(closed.count(), 1);
        EXPECT_EQ(closed[0][0].toString(), lost);
        ASSERT_FALSE(userMessages().empty());
        EXPECT_EQ(userMessages().back().kind, zoral::values::MessageKind::Warning);
        EXPECT_EQ(userMessages().back().title, "ZORAL");
        EXPECT_EQ(userMessages().back().text, lost);
        // The connection is gone: nothing more is sent, not even "quit".
        EXPECT_FALSE(channel->isConnected());
        EXPECT_TRUE(channel->request("browse real objects").empty());
        // Destroying the channel must not send "quit" on the lost connection, so "stall" stays the
        // last recorded message.
        channel.reset();
        fake.endSession();
        const std::vector<std::string> m = fake.messages();
        ASSERT_FALSE(m.empty());
        EXPECT_EQ(m.back(), "stall");
    }
}

// A peer that closes inside a reply is the plain lost connection.
TEST(Channel, APeerThatLeavesInsideAReplyIsALostConnection)
{
    FakeAnalysis fake;
    // 500 bytes are announced and far fewer come before the peer closes. The reply time-out is
    // left alone, as the closing itself has to end the wait.
    fake.script("leave", lengthBytes(500) + std::string(100, 'a') + "EXIT");
    std::shared_ptr<ChannelCom> channel = fake.channel();
    QSignalSpy closed(channel.get(), &ChannelCom::connectionClosed);
    try {
        channel->request("leave");
        ADD_FAILURE() << "no error";
    } catch (const TError& e) {
        EXPECT_EQ(e.message, "Lost connection to zoral-analysis while waiting for reply!");
    }
    // The signal may come after the exception, from the event loop, so it is given up to 2 s.
    for (int i = 0; i < 20 && closed.count() == 0; ++i)
        closed.wait(100);
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed[0][0].toString(), "Lost connection to analysis engine");
}

// A run whose reply stalls ends as a lost connection, never as a success.
TEST(Channel, AStalledAsynchronousReplyIsNoSuccess)
{
    FakeAnalysis fake;
    // The ok record is whole but sits in a frame that announces 4096 bytes, so 132 of them have
    // arrived and it must not be taken as the end of the run.
    fake.script("run", frame(record("progress") + text("working")) + lengthBytes(4096) + record("ok"));
    std::shared_ptr<ChannelCom> channel = fake.channel();
    channel->setReplyTimeout(500);
    QSignalSpy ok(channel.get(), &ChannelCom::okMessage);
    QSignalSpy progress(channel.get(), &ChannelCom::progressMessage);
    QSignalSpy closed(channel.get(), &ChannelCom::connectionClosed);
    channel->clearBuffer();
    channel->appendText("run");
    channel->sendBufferAsync();
    for (int i = 0; i < 50 && closed.count() == 0; ++i)
        closed.wait(100);
    ASSERT_EQ(closed.count(), 1);
    EXPECT_TRUE(closed[0][0].toString().contains("(132 of 4096 bytes arrived"))
        << closed[0][0].toString().toStdString();
    EXPECT_EQ(progress.count(), 1);
    EXPECT_EQ(ok.count(), 0);
}

// A command that takes longer than one step of the wait is no socket error: the user sees nothing.
TEST(Channel, ASlowReplyIsNoSocketError)
{
    FakeAnalysis fake;
    fake.script("slow", "WAIT" + frame(record("ok")));
    std::shared_ptr<ChannelCom> channel = fake.channel();
    // Drops what connecting may have shown, so the list holds this request's messages only.
    userMessages().clear();
    EXPECT_EQ(ChannelCom::kind(channel->request("slow")), "ok");
    EXPECT_TRUE(channel->isConnected());
    // The text is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(userMessages().empty()) << userMessages().front().text.toStdString();
}
