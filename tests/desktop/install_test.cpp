// What `cmake --install` puts where: the program, its launcher, its icon in
// the hicolor theme, its software-centre metadata and the file type of a
// recording, each accepted by the desktop's own validators, all naming the one
// application id and the launcher opening that type; and the replay tool, the
// manual pages, the licence and the changelog.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

const QString kAppId = QStringLiteral(QUENDAR_APP_ID);
const QString kBinDir = QStringLiteral(QUENDAR_INSTALL_BINDIR);
const QString kDataDir = QStringLiteral(QUENDAR_INSTALL_DATADIR);
const QString kRecordingType = QStringLiteral(QUENDAR_RECORDING_TYPE);

struct Run {
    int status = -1;
    QString output;  // standard output and error together
};

Run RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, program + QStringLiteral(": ") + process.errorString()};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}

// The game's icon (apps), or a recording's (mimetypes), named as the
// desktop looks it up for the type.
QString IconPath(int size, const QString& context = QStringLiteral("apps")) {
    const QString name = context == QLatin1String("apps") ? kAppId
                                                          : QString(kRecordingType).replace('/', '-');
    return QStringLiteral("%1/icons/hicolor/%2x%2/%3/%4.png")
        .arg(kDataDir)
        .arg(size)
        .arg(context, name);
}

}  // namespace

class InstallTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void placed_data();
    void placed();
    void validators_data();
    void validators();
    void launcherNamesTheGame();
    void metadataNamesTheLauncher();
    void recordingType();
    void programGivesQtTheLauncherName();
    void icons_data();
    void icons();
    void onlyWholeMultiples();

private:
    QString installed(const QString& relative) const { return prefix_.filePath(relative); }

    QTemporaryDir prefix_;
};

void InstallTest::initTestCase() {
    QVERIFY(prefix_.isValid());
    const Run install = RunTool(QStringLiteral(QUENDAR_CMAKE_COMMAND),
                                {QStringLiteral("--install"), QStringLiteral(QUENDAR_BUILD_DIR),
                                 QStringLiteral("--prefix"), prefix_.path()});
    QVERIFY2(install.status == 0, qPrintable(install.output));
}

void InstallTest::placed_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    QTest::newRow("program") << kBinDir + QStringLiteral("/quendar") << true;
    QTest::newRow("launcher") << kDataDir + QStringLiteral("/applications/") + kAppId +
                                     QStringLiteral(".desktop")
                              << false;
    QTest::newRow("metadata") << kDataDir + QStringLiteral("/metainfo/") + kAppId +
                                     QStringLiteral(".metainfo.xml")
                              << false;
    for (int size : {32, 64, 128, 256}) {
        QTest::addRow("icon %d", size) << IconPath(size) << false;
        QTest::addRow("recording icon %d", size) << IconPath(size, "mimetypes") << false;
    }
    QTest::newRow("recording type") << kDataDir + QStringLiteral("/mime/packages/") + kAppId +
                                           QStringLiteral(".xml")
                                    << false;
    QTest::newRow("replay tool") << kBinDir + QStringLiteral("/quendar-replay") << true;
    const QString man = QStringLiteral(QUENDAR_INSTALL_MANDIR);
    QTest::newRow("game's manual") << man + QStringLiteral("/man6/quendar.6.gz") << false;
    QTest::newRow("replay manual") << man + QStringLiteral("/man6/quendar-replay.6.gz") << false;
    QTest::newRow("copyright") << kDataDir + QStringLiteral("/doc/quendar/copyright") << false;
    QTest::newRow("changelog") << kDataDir + QStringLiteral("/doc/quendar/changelog.gz") << false;
}

void InstallTest::placed() {
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo file(installed(path));
    QVERIFY2(file.isFile(), qPrintable(path));
    QCOMPARE(file.isExecutable(), executable);
}

void InstallTest::validators_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("silent");  // no hints or warnings either
    const QString prefix = prefix_.path();
    QTest::newRow("desktop-file-validate")
        << "desktop-file-validate"
        << QStringList{installed(kDataDir + "/applications/" + kAppId + ".desktop")} << true;
    QTest::newRow("appstreamcli validate")
        << "appstreamcli"
        << QStringList{"validate", "--no-net",
                       installed(kDataDir + "/metainfo/" + kAppId + ".metainfo.xml")}
        << false;
    // The tree as a whole: the metadata's launcher is really there.
    QTest::newRow("appstreamcli validate-tree")
        << "appstreamcli" << QStringList{"validate-tree", "--no-net", prefix} << false;
}

// appstreamcli fails on errors and warnings; it passes with notes only.
void InstallTest::validators() {
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(bool, silent);
    const Run run = RunTool(program, arguments);
    QVERIFY2(run.status == 0, qPrintable(run.output));
    if (silent) QVERIFY2(run.output.trimmed().isEmpty(), qPrintable(run.output));
}

void InstallTest::launcherNamesTheGame() {
    QFile file(installed(kDataDir + "/applications/" + kAppId + ".desktop"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QMap<QString, QString> entry;  // the keys of [Desktop Entry]
    QString group;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            group = line;
        else if (group == QLatin1String("[Desktop Entry]") && line.contains(QLatin1Char('=')))
            entry.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    QCOMPARE(entry.value("Type"), QStringLiteral("Application"));
    QCOMPARE(entry.value("Name"), QStringLiteral("Quendar"));
    // The program as installed in bin/, found on the PATH; a file opened
    // with it comes as a local path (the desktop copies a remote one first).
    QCOMPARE(entry.value("Exec"), QStringLiteral("quendar %f"));
    QCOMPARE(entry.value("MimeType"), kRecordingType + QLatin1Char(';'));
    QCOMPARE(entry.value("Icon"), kAppId);
    QCOMPARE(entry.value("Categories"), QStringLiteral("Game;ArcadeGame;"));
    // On X11 the window carries no desktop file name: the desktop matches it
    // by its class, which Qt takes from the application name.
    QCOMPARE(entry.value("StartupWMClass"), QStringLiteral("Quendar"));
}

void InstallTest::metadataNamesTheLauncher() {
    QFile file(installed(kDataDir + "/metainfo/" + kAppId + ".metainfo.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString id, launchable, binary, mediatype;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("id")) id = xml.readElementText();
        if (xml.name() == QLatin1String("launchable") &&
            xml.attributes().value("type") == QLatin1String("desktop-id"))
            launchable = xml.readElementText();
        if (xml.name() == QLatin1String("binary")) binary = xml.readElementText();
        if (xml.name() == QLatin1String("mediatype")) mediatype = xml.readElementText();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(id, kAppId);
    QCOMPARE(launchable, kAppId + QStringLiteral(".desktop"));
    QCOMPARE(binary, QStringLiteral("quendar"));
    QCOMPARE(mediatype, kRecordingType);
}

// The type the launcher opens, with a comment, the recording's name and
// first line to know it by, and text beneath it.
void InstallTest::recordingType() {
    QFile file(installed(kDataDir + "/mime/packages/" + kAppId + ".xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QStringList types, globs, magic, parents;
    QString comment;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("mime-type")) types << attributes.value("type").toString();
        if (xml.name() == QLatin1String("glob")) globs << attributes.value("pattern").toString();
        if (xml.name() == QLatin1String("sub-class-of")) parents << attributes.value("type").toString();
        if (xml.name() == QLatin1String("match"))
            magic << attributes.value("offset").toString() + QLatin1Char(':') +
                         attributes.value("value").toString();
        if (xml.name() == QLatin1String("comment") && attributes.isEmpty()) comment = xml.readElementText();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(types, QStringList{kRecordingType});
    QCOMPARE(globs, QStringList{"*.replay"});
    QCOMPARE(magic, QStringList{"0:# Quendar recording, format "});
    QCOMPARE(parents, QStringList{"text/plain"});
    QCOMPARE(comment, QStringLiteral("Quendar recording"));
}

// The id is compiled into the program as a UTF-16 literal; Wayland reports
// it as the window's application id.
void InstallTest::programGivesQtTheLauncherName() {
    QFile program(installed(kBinDir + "/quendar"));
    QVERIFY(program.open(QIODevice::ReadOnly));
    const QByteArray utf16(reinterpret_cast<const char*>(kAppId.utf16()),
                           kAppId.size() * qsizetype(sizeof(char16_t)));
    QVERIFY2(program.readAll().contains(utf16),
             qPrintable(QStringLiteral("no \"%1\" in the program").arg(kAppId)));
}

void InstallTest::icons_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("context");
    for (const char* context : {"apps", "mimetypes"})
        for (int size : {32, 64, 128, 256}) QTest::addRow("%s %d", context, size) << size << context;
}

// The 32-pixel icon is the stored one; each larger one is it blown up, every
// pixel a square block of its colour and clearness.
void InstallTest::icons() {
    QFETCH(int, size);
    QFETCH(QString, context);
    const QImage stored =
        QImage(QStringLiteral(QUENDAR_ICON_SOURCE)).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(stored.size(), QSize(32, 32));
    const QImage icon =
        QImage(installed(IconPath(size, context))).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(icon.size(), QSize(size, size));

    const int factor = size / 32;
    QStringList wrong;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const QRgb want = stored.pixel(x / factor, y / factor);
            const QRgb got = icon.pixel(x, y);
            // A clear pixel's colour does not matter.
            const bool same = qAlpha(want) == 0 ? qAlpha(got) == 0 : got == want;
            if (!same && wrong.size() < 10)
                wrong << QStringLiteral("(%1, %2): %3, wanted %4")
                             .arg(x)
                             .arg(y)
                             .arg(got, 8, 16, QLatin1Char('0'))
                             .arg(want, 8, 16, QLatin1Char('0'));
        }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

// No other sizes: one that is not a whole multiple of 32 could not be made
// without blurring.
void InstallTest::onlyWholeMultiples() {
    QStringList sizes = QDir(installed(kDataDir + "/icons/hicolor"))
                            .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QCOMPARE(sizes, QStringList({"128x128", "256x256", "32x32", "64x64"}));
}

QTEST_GUILESS_MAIN(InstallTest)
#include "install_test.moc"
