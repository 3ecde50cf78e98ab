/*
 * Reads per-character widths from an AFM font-metrics file into a table indexed by Windows-1252
 * code. Each glyph is matched by its name, so one glyph can fill two codes. Glyphs whose names are
 * not in the code page keep the file's own code. Widths keeps one table per absolute path and
 * reads the file again only when its size or modification time changes. ReadWidths always reads
 * the file.
 */
#include "pdf/afm_metrics.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "platform/text_file.h"

namespace Afm {
namespace {

// Glyph names of Windows-1252 (WinAnsiEncoding) from code 32 on; empty where the
// code page has no character. The AFM files list glyphs in Adobe's standard
// encoding, which differs above 126 and at 39 and 96, so widths are matched by name.
const char* const kWinAnsiNames[224] = {
    "space",
    "exclam",
    "quotedbl",
    "numbersign",
    "dollar",
    "percent",
    "ampersand",
    "quotesingle",
    "parenleft",
    "parenright",
    "asterisk",
    "plus",
    "comma",
    "hyphen",
    "period",
    "slash",
    "zero",
    "one",
    "two",
    "three",
    "four",
    "five",
    "six",
    "seven",
    "eight",
    "nine",
    "colon",
    "semicolon",
    "less",
    "equal",
    "greater",
    "question",
    "at",
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "bracketleft",
    "backslash",
    "bracketright",
    "asciicircum",
    "underscore",
    "grave",
    "a",
    "b",
    "c",
    "d",
    "e",
    "f",
    "g",
    "h",
    "i",
    "j",
    "k",
    "l",
    "m",
    "n",
    "o",
    "p",
    "q",
    "r",
    "s",
    "t",
    "u",
    "v",
    "w",
    "x",
    "y",
    "z",
    "braceleft",
    "bar",
    "braceright",
    "asciitilde",
    "",
    "Euro",
    "",
    "quotesinglbase",
    "florin",
    "quotedblbase",
    "ellipsis",
    "dagger",
    "daggerdbl",
    "circumflex",
    "perthousand",
    "Scaron",
    "guilsinglleft",
    "OE",
    "",
    "Zcaron",
    "",
    "",
    "quoteleft",
    "quoteright",
    "quotedblleft",
    "quotedblright",
    "bullet",
    "endash",
    "emdash",
    "tilde",
    "trademark",
    "scaron",
    "guilsinglright",
    "oe",
    "",
    "zcaron",
    "Ydieresis",
    "space",
    "exclamdown",
    "cent",
    "sterling",
    "currency",
    "yen",
    "brokenbar",
    "section",
    "dieresis",
    "copyright",
    "ordfeminine",
    "guillemotleft",
    "logicalnot",
    "hyphen",
    "registered",
    "macron",
    "degree",
    "plusminus",
    "twosuperior",
    "threesuperior",
    "acute",
    "mu",
    "paragraph",
    "periodcentered",
    "cedilla",
    "onesuperior",
    "ordmasculine",
    "guillemotright",
    "onequarter",
    "onehalf",
    "threequarters",
    "questiondown",
    "Agrave",
    "Aacute",
    "Acircumflex",
    "Atilde",
    "Adieresis",
    "Aring",
    "AE",
    "Ccedilla",
    "Egrave",
    "Eacute",
    "Ecircumflex",
    "Edieresis",
    "Igrave",
    "Iacute",
    "Icircumflex",
    "Idieresis",
    "Eth",
    "Ntilde",
    "Ograve",
    "Oacute",
    "Ocircumflex",
    "Otilde",
    "Odieresis",
    "multiply",
    "Oslash",
    "Ugrave",
    "Uacute",
    "Ucircumflex",
    "Udieresis",
    "Yacute",
    "Thorn",
    "germandbls",
    "agrave",
    "aacute",
    "acircumflex",
    "atilde",
    "adieresis",
    "aring",
    "ae",
    "ccedilla",
    "egrave",
    "eacute",
    "ecircumflex",
    "edieresis",
    "igrave",
    "iacute",
    "icircumflex",
    "idieresis",
    "eth",
    "ntilde",
    "ograve",
    "oacute",
    "ocircumflex",
    "otilde",
    "odieresis",
    "divide",
    "oslash",
    "ugrave",
    "uacute",
    "ucircumflex",
    "udieresis",
    "yacute",
    "thorn",
    "ydieresis",
};

// Name -> codes (a few glyphs stand at two codes: space, hyphen).
const QMultiHash<QByteArray, int>& CodesByName() {
    // The table is built once, on the first call.
    static const QMultiHash<QByteArray, int> table = [] {
        QMultiHash<QByteArray, int> t;
        // Index i stands for code 32 + i. Codes with no glyph name get no entry, so no AFM name
        // can reach them.
        for (int i = 0; i < 224; ++i)
            if (*kWinAnsiNames[i]) t.insert(QByteArray(kWinAnsiNames[i]), 32 + i);
        return t;
    }();
    return table;
}

}  // namespace

// This returns false only when the file cannot be opened, and then widths is left untouched.
// Otherwise the widths are zeroed first, so a code that no glyph names stays 0.
bool ReadWidths(const QString& path, WidthTable& widths) {
    QFile file;
    if (!TextFile::OpenChecked(file, path, TextFile::Use::Read)) return false;
    widths.fill(0);
    // These are widths by the file's own code, kept for glyphs whose names are not in the code
    // page.
    WidthTable byCode{};
    const auto& byName = CodesByName();
    // Every line up to and including StartCharMetrics is skipped.
    bool inMetrics = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (!inMetrics) {
            inMetrics = line.startsWith("StartCharMetrics");
            continue;
        }
        // Without this line, reading runs on to the end of the file.
        if (line.startsWith("EndCharMetrics")) break;
        // "C 40 ; WX 333 ; N parenleft ; B ..."
        int code = -1;
        // code stays -1 when the line has no C field. An unencoded glyph ("C -1") never reaches
        // byCode either.
        int width = 0;
        bool hasWidth = false;
        QByteArray name;
        for (const QByteArray& raw : line.split(';')) {
            const QByteArray field = raw.trimmed();
            if (field.startsWith("C ")) {
                code = field.mid(2).trimmed().toInt();
            } else if (field.startsWith("WX ")) {
                // The width is truncated toward zero. A missing or unreadable WX leaves hasWidth
                // false, and the line is skipped.
                width = static_cast<int>(field.mid(3).trimmed().toDouble(&hasWidth));
            } else if (field.startsWith("N ")) {
                name = field.mid(2).trimmed();
            }
        }
        if (!hasWidth) continue;
        const auto codes = byName.values(name);
        // For example, "N hyphen ; WX 333" sets codes 45 and 173 to 333.
        for (int c : codes) widths[c] = width;
        // A later line with the same code overwrites an earlier one.
        if (codes.isEmpty() && code > 0 && code < 256) byCode[code] = width;
    }
    // Glyphs outside the Latin set (Symbol, ZapfDingbats) keep the file's own codes.
    for (int c = 1; c < 256; ++c)
        if (widths[c] == 0) widths[c] = byCode[c];
    // A file with no StartCharMetrics still counts as read, and every width stays 0.
    return true;
}

bool Widths(const QString& path, WidthTable& widths) {
    // Every report measures its text; reading the metrics again each time cost most of its time.
    struct Known {
        qint64 size = -1;
        QDateTime modified;
        WidthTable widths{};
    };
    static QHash<QString, Known> known;
    const QFileInfo info(path);
    // A path that is not a regular file is read each time and never cached.
    if (!info.isFile()) return ReadWidths(path, widths);
    // A new entry has size -1, so the check below forces the first read.
    Known& entry = known[info.absoluteFilePath()];
    if (entry.size != info.size() || entry.modified != info.lastModified()) {
        if (!ReadWidths(path, entry.widths)) {
            // A failed read empties the entry, so the next call tries again, and the caller's
            // widths are left unchanged.
            entry = Known{};
            return false;
        }
        entry.size = info.size();
        entry.modified = info.lastModified();
    }
    // The caller gets its own copy of the cached table.
    widths = entry.widths;
    return true;
}

}  // namespace Afm
