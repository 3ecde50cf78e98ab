#include "tests/support/window_grab.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>

namespace {

constexpr int kChannelTolerance = 64;

bool Differs(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) > kChannelTolerance ||
           std::abs(qGreen(a) - qGreen(b)) > kChannelTolerance ||
           std::abs(qBlue(a) - qBlue(b)) > kChannelTolerance;
}

}  // namespace

ReferenceLook::ReferenceLook()
    : previousFont_(QApplication::font()), previousFlash_(QApplication::cursorFlashTime()) {
    // The font files themselves, so no other copy of the family on the machine is taken.
    static const QString family = [] {
        QString name;
        for (const char* style : {"Regular", "Bold"}) {
            const int id = QFontDatabase::addApplicationFont(
                QStringLiteral("/usr/share/fonts/opentype/urw-base35/NimbusSans-%1.otf").arg(style));
            if (id >= 0) name = QFontDatabase::applicationFontFamilies(id).value(0);
        }
        return name;
    }();
    if (family.isEmpty())
        ADD_FAILURE() << "Nimbus Sans missing: run scripts/install-deps.sh (fonts-urw-base35)";
    QFont font(family);
    font.setPixelSize(13);
    font.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(font);
    QApplication::setCursorFlashTime(0);  // the cursor shows in every picture
}

ReferenceLook::~ReferenceLook() {
    QApplication::setFont(previousFont_);
    QApplication::setCursorFlashTime(previousFlash_);
}

::testing::AssertionResult MatchesReference(QWidget& window, const QString& referencePath, double maxShare) {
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
