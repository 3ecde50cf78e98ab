// Any bytes as a profile file: the parser must not crash, an edit must change exactly
// what it says and nothing else that a reader can see, and several edits at once give
// what they give one after the other.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "platform/profile_document.h"

namespace {

void Require(bool ok) {
    if (!ok) std::abort();
}

// Every section and key a reader can see, with its value.
QStringList Readable(const Profile::Document& doc) {
    QStringList seen;
    for (const QString& section : doc.SectionNames()) {
        for (const QString& key : doc.KeyNames(section)) {
            const auto value = doc.Find(section, key);
            Require(value.has_value());
            seen << section.toLower() + '\n' + key.toLower() + '\n' + value->toString();
        }
    }
    return seen;
}

QStringList Without(QStringList seen, const QString& section, const QString& key = QString()) {
    const QString prefix = section.toLower() + '\n' + (key.isNull() ? QString() : key.toLower() + '\n');
    seen.removeIf([&](const QString& s) { return s.startsWith(prefix); });
    return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const Profile::Document doc = Profile::Document::Parse(bytes);
    const QStringList before = Readable(doc);
    doc.Find("General", "ChillerPort");
    doc.Find("Test #1", "Date/Time");

    const QStringList sections = doc.SectionNames();
    const QString section = sections.isEmpty() ? QStringLiteral("Fuzz Section") : sections.first();
    const QString key = QStringLiteral("Fuzz Key");

    // Writing a key changes that key only.
    if (const auto written = doc.WithValue(section, key, QStringLiteral(" fuzz value "))) {
        const Profile::Document after = Profile::Document::Parse(*written);
        const auto value = after.Find(section, key);
        Require(value && *value == QLatin1String("fuzz value"));
        Require(Without(Readable(after), section, key) == Without(before, section, key));
    }
    // Several keys written at once give what writing them one after the other gives: keys
    // of the file, new keys in its sections and in new ones, names taken from the bytes.
    const QString tail = QString::fromLatin1(bytes.right(48));
    const QString firstKey = doc.KeyNames(section).value(0, QStringLiteral("First"));
    const std::vector<Profile::Entry> entries = {
        {section, firstKey, QStringLiteral("changed")},
        {section, key, QStringLiteral(" fuzz value ")},
        {QStringLiteral("New Section"), QStringLiteral("A"), QStringLiteral("1")},
        {sections.value(1, QStringLiteral("Other")), tail.left(8), tail.mid(8, 8)},
        {tail.mid(16, 8), tail.mid(24, 8), tail.mid(32)},
        {QStringLiteral("new section"), QStringLiteral("B"), QString()},
        {section, key, QStringLiteral("second")},
        {section, firstKey, QStringLiteral("changed")},
    };
    Require(doc.WithValues(entries) == doc.WithValuesOneByOne(entries));

    // Deleting a key or a section leaves it unreadable and the rest as it was.
    if (const auto deleted = doc.WithoutKey(section, key)) {
        const Profile::Document after = Profile::Document::Parse(*deleted);
        Require(!after.Find(section, key));
        Require(Without(Readable(after), section, key) == Without(before, section, key));
    }
    if (const auto deleted = doc.WithoutSection(section)) {
        const Profile::Document after = Profile::Document::Parse(*deleted);
        Require(!after.SectionNames().contains(section, Qt::CaseInsensitive));
        Require(Readable(after) == Without(before, section));
    }
    return 0;
}
