/*
 * Finds, creates and reads the offsets file. LoadOffsets first makes sure a default file exists,
 * written under a temporary name and linked into place, then reads at most 1 MiB of a regular
 * file. ParseOffsets looks each key up through ProfileValue and ReadOffsetValue. Missing,
 * unreadable or refused offsets come out as 0.0, and refused ones are printed to standard error.
 */
#include "sensorlib/psykra_offsets.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/folder_sync.h"
#include "platform/partial_file_name.h"
#include "sensorlib/psykra_number.h"

namespace fs = std::filesystem;

namespace Psykra {

namespace {

// The section name; it is compared without regard to case by SameName.
constexpr const char* kSection = "OFFSETS";
// A value longer than this is cut, as the Windows reader's buffer cuts it.
constexpr std::size_t kMaxValueLength = 259;
// Nothing sensible is larger; a huge file is read only this far.
constexpr std::size_t kMaxFileSize = 1 << 20;

// An unset variable and an empty one are treated alike.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
}

// lexically_normal drops "." and ".." parts and doubled slashes without touching the file system;
// trailing slashes are then removed, except for a lone "/". Example: "/data//x/../y/" becomes
// "/data/y".
std::string CleanPath(const std::string& path) {
    std::string clean = fs::path(path).lexically_normal().string();
    while (clean.size() > 1 && clean.back() == '/') clean.pop_back();
    return clean;
}

// Only spaces and tabs count as blanks; ProfileValue has already split off the line breaks.
std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Case folding covers ASCII letters only; every other byte must match exactly.
bool SameName(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Pads to 89 characters and adds "#", so each banner line is 90 wide like the rule; longer text is
// cut to 89.
std::string BannerLine(std::string_view text) {
    std::string line(text);
    line.resize(89, ' ');
    return line + "#";
}

// Retries on EINTR; a write of zero bytes counts as a failure, so the loop cannot spin.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Opens the file for reading only when it is a regular file, itself or through a link:
// a FIFO would block the reading program and opening a device may act on it. Checked
// before opening and again on what was opened. -1 otherwise.
int OpenRegularFile(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// At most max bytes of the file; what was read before a failure.
std::string ReadAtMost(int fd, std::size_t max) {
    // The whole size is allocated up front and then shrunk to what was read; a read of 0 (end of
    // file) or an error stops the loop.
    std::string text(max, '\0');
    std::size_t done = 0;
    while (done < max) {
        const ssize_t n = ::read(fd, text.data() + done, max - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    text.resize(done);
    return text;
}

}  // namespace

// With ORVALIS_DATA_ROOT unset, XDG_DATA_HOME unset and HOME=/home/u, the result is
// "/home/u/.local/share/Orvalis". Without HOME the base is "/", which gives
// "/.local/share/Orvalis".
std::string DataRoot() {
    const std::string root = Env("ORVALIS_DATA_ROOT");
    if (!root.empty()) return CleanPath(root);
    std::string base = Env("XDG_DATA_HOME");
    if (base.empty()) base = (Env("HOME").empty() ? std::string("/") : Env("HOME")) + "/.local/share";
    return CleanPath(base + "/Orvalis");
}

std::string OffsetsFilePath() { return DataRoot() + "/Psykra/Psykra_Offsets.ini"; }

// The lines are joined with CR LF, and no line break follows the last line.
std::string DefaultOffsetsText() {
    const std::string rule(90, '#');
    const std::string lines[] = {
        rule,
        BannerLine("# Psykra Offset INI"),
        BannerLine("#    Values in this file are used to offset raw temperature and humidity readings"),
        BannerLine("#    Temperature offsets are in Degrees Celsius"),
        BannerLine(
            "#    Applications using the Psykra DLL must be restarted after offset values are changed"),
        rule,
        "[OFFSETS]",
        "INTERNAL_TEMPERATURE = 0.0",
        "EXTERNAL_TEMPERATURE = 0.0",
        "HUMIDITY = 0.0",
    };
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text += "\r\n";
        text += line;
    }
    return text;
}

void EnsureOffsetsFile(const std::string& path) {
    if (path.empty()) return;
    std::error_code ec;
    const fs::path file(path);
    fs::create_directories(file.parent_path(), ec);
    // symlink_status counts even a dangling link at the path as existing, so it is left alone.
    if (fs::exists(fs::symlink_status(file, ec))) return;

    // Written under the program's temporary name, synced and linked into place, so a full disk
    // or a power cut leaves no half file behind and a file another program created meanwhile
    // is not overwritten.
    std::string temp = path + kPartialFileInfix + std::string(kPartialFileSuffixLength, 'X');
    // mkstemp replaces the X's with a unique name and creates the file exclusively, so a file
    // already there is never reused.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return;
    // The mode is set explicitly because mkstemp creates the file readable by its owner only.
    const bool written = ::fchmod(fd, 0644) == 0 && WriteAll(fd, DefaultOffsetsText()) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    // If link succeeds, both names point to the file and the unlink below removes only the
    // temporary name. EEXIST means another file appeared meanwhile, and that file is kept.
    if (written && closed && ::link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST) {
        // File systems without hard links: rename, still only when nothing appeared meanwhile.
        if (!fs::exists(fs::symlink_status(file, ec))) ::rename(temp.c_str(), path.c_str());
    }
    ::unlink(temp.c_str());
    // Syncing the folder makes the new directory entry survive a power cut; its result is ignored
    // like every other failure here.
    static_cast<void>(SyncFolderOf(path));
}

// CR and LF each end a line, so CR LF yields an empty line in between, which matches nothing. Key
// lines before the wanted section are skipped.
std::optional<std::string> ProfileValue(std::string_view text, std::string_view section,
                                        std::string_view key) {
    bool inSection = false;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
        const std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));

        if (!line.empty() && line.front() == '[') {
            const std::size_t close = line.find(']');
            // A header without "]" takes the rest of the line as its name.
            const std::string_view name =
                Trim(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
            // Once inside the wanted section, the next header ends the search, so a later repeat
            // of the section is never read.
            if (inSection) return std::nullopt;  // only the first such section counts
            inSection = SameName(name, section);
            continue;
        }
        const std::size_t eq = line.find('=');
        if (!inSection || eq == std::string_view::npos || !SameName(Trim(line.substr(0, eq)), key)) continue;
        std::string_view value = Trim(line.substr(eq + 1));
        // Quotes are stripped only when both ends match: "'1.5'" gives 1.5, while "'1.5" stays as
        // it is.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        // The first matching key in the section wins.
        return std::string(value.substr(0, kMaxValueLength));
    }
    return std::nullopt;
}

double ReadOffsetValue(std::string_view text, std::string_view section, std::string_view key,
                       std::string* problem) {
    const std::optional<std::string> value = ProfileValue(text, section, key);
    // A missing key gives 0.0 without any problem text.
    if (!value) return 0.0;
    bool notFinite = false;
    const std::optional<double> number = LeadingNumber(*value, &notFinite);
    if (number && std::fabs(*number) <= kMaxOffset) return *number;
    // Empty or non-numeric values become 0.0 silently. Only a number that parsed but lies beyond
    // 100 either way, or one that is not finite, is reported. Example: "150" gives "HUMIDITY = 150
    // is no usable offset (beyond 100); 0.0 is used".
    if ((number || notFinite) && problem != nullptr) {
        *problem = std::string(key) + " = " + *value + " is no usable offset (" +
                   (notFinite ? "not a finite number" : "beyond 100") + "); 0.0 is used";
    }
    return 0.0;
}

Offsets ParseOffsets(std::string_view text, std::vector<std::string>* problems) {
    const auto read = [&](const char* key) {
        std::string problem;
        const double value = ReadOffsetValue(text, kSection, key, &problem);
        if (!problem.empty() && problems != nullptr) problems->push_back(problem);
        return value;
    };
    // The keys are read in this order, so problems lists them as internal, external, humidity.
    const double internal = read("INTERNAL_TEMPERATURE");
    const double external = read("EXTERNAL_TEMPERATURE");
    return {internal, external, read("HUMIDITY")};
}

Offsets LoadOffsets(const std::string& path) {
    // This call also happens for an empty path, which EnsureOffsetsFile simply returns from.
    EnsureOffsetsFile(path);
    if (path.empty()) return {};
    const int fd = OpenRegularFile(path);
    if (fd < 0) return {};
    // Anything past kMaxFileSize is ignored.
    const std::string text = ReadAtMost(fd, kMaxFileSize);
    ::close(fd);
    std::vector<std::string> problems;
    const Offsets offsets = ParseOffsets(text, &problems);
    for (const std::string& problem : problems)
        std::fprintf(stderr, "Psykra: %s: %s\n", path.c_str(), problem.c_str());
    return offsets;
}

}  // namespace Psykra
