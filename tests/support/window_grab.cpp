#include "tests/support/window_grab.h"

#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPixmap>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <cstdlib>

#include "platform/program_fonts.h"

namespace {

constexpr int kChannelTolerance = 64;

bool Differs(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) > kChannelTolerance ||
           std::abs(qGreen(a) - qGreen(b)) > kChannelTolerance ||
           std::abs(qBlue(a) - qBlue(b)) > kChannelTolerance;
}

// Only the program's fonts, from the files their packages install: no other font of the
// machine (a newer or older copy of a family, a font the machine prefers) and no
// rendering setting of its font configuration reaches a picture.
QStringList UseOnlyTheProgramsFonts() {
    QStringList missing;
    FcConfig* config = FcConfigCreate();
    for (const ProgramFonts::Face* face : ProgramFonts::All())
        for (const QString& file : face->files)
            if (!QFileInfo::exists(file) ||
                !FcConfigAppFontAddFile(
                    config, reinterpret_cast<const FcChar8*>(QFile::encodeName(file).constData())))
                missing << QStringLiteral("%1 (%2)").arg(file, QLatin1String(face->package));
    FcConfigSetCurrent(config);
    FcConfigDestroy(config);  // the current configuration holds it
    return missing;
}

QStringList& MissingFonts() {
    static QStringList missing;
    return missing;
}

// Every test starts as the first of a fresh test program would: the look put back, and
// no window of an earlier test (the windows the program keeps for a whole session, such
// as the temperature wait, are closed at the end of the test that opened them).
class WindowTestListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { PinTheLookForPictures(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        QList<QPointer<QWidget>> left;
        for (QWidget* w : QApplication::topLevelWidgets()) left << w;
        for (const QPointer<QWidget>& w : left) delete w.data();  // a window's own windows go with it
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

}  // namespace

void PinThePlatformForPictures() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING",
                             "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_FONT_DPI", "QT_USE_PHYSICAL_DPI",
                             "QT_STYLE_OVERRIDE", "QT_QPA_PLATFORMTHEME"})
        qunsetenv(name);
    MissingFonts() = UseOnlyTheProgramsFonts();
    ::testing::UnitTest::GetInstance()->listeners().Append(new WindowTestListener);
}

void PinTheLookForPictures() {
    static QStyle* const style = QStyleFactory::create(QStringLiteral("Fusion"));
    if (QApplication::style() != style) QApplication::setStyle(style);
    QApplication::setPalette(style->standardPalette());
    ProgramFonts::ApplyApplicationFont();
    QApplication::setCursorFlashTime(0);  // the cursor shows in every picture
    QLocale::setDefault(QLocale::c());
}

ReferenceLook::ReferenceLook() { PinTheLookForPictures(); }

::testing::AssertionResult MatchesReference(QWidget& window, const QString& referencePath, double maxShare) {
    if (!MissingFonts().isEmpty())
        return ::testing::AssertionFailure() << "font files missing, run scripts/install-deps.sh: "
                                             << MissingFonts().join(", ").toStdString();
    window.show();
    QApplication::processEvents();
    const QImage actual = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString name = QFileInfo(referencePath).completeBaseName();
    if (qEnvironmentVariableIntValue("ORVALIS_UPDATE_REFERENCES") == 1) {
        QDir().mkpath(QFileInfo(referencePath).path());
        if (!actual.save(referencePath, "PNG"))
            return ::testing::AssertionFailure() << "cannot write " << referencePath.toStdString();
        return ::testing::AssertionSuccess();
    }
    const QString actualPath = QDir::current().filePath(name + ".actual.png");
    const QImage reference = QImage(referencePath).convertToFormat(QImage::Format_RGB32);
    if (reference.isNull()) {
        actual.save(actualPath, "PNG");
        return ::testing::AssertionFailure() << "no reference " << referencePath.toStdString()
                                             << "; picture in " << actualPath.toStdString();
    }
    if (reference.size() != actual.size()) {
        actual.save(actualPath, "PNG");
        return ::testing::AssertionFailure()
               << name.toStdString() << " is " << actual.width() << "x" << actual.height() << ", reference "
               << reference.width() << "x" << reference.height() << "; picture in "
               << actualPath.toStdString();
    }
    qint64 differing = 0;
    for (int y = 0; y < actual.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const auto* r = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x) differing += Differs(a[x], r[x]) ? 1 : 0;
    }
    const double share = double(differing) / (double(actual.width()) * actual.height());
    if (share > maxShare) {
        actual.save(actualPath, "PNG");
        return ::testing::AssertionFailure()
               << name.toStdString() << ": " << share * 100 << " % of the pixels differ; picture in "
               << actualPath.toStdString();
    }
    return ::testing::AssertionSuccess();
}

QColor BoxGround(QWidget& box) {
    const QImage picture = box.grab().toImage();
    return picture.pixelColor(picture.width() - 6, picture.height() / 2);
}
