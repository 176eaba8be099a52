// Files replaced whole through a temporary file beside them.
#include "standin/file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace standin {

namespace {

constexpr const char* kTag = ".telvane-temp-";
constexpr std::size_t kUniqueChars = 6;  // what mkstemp puts in

std::string HashText(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

bool WriteAll(int fd, std::string_view bytes, std::string* why) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *why = std::strerror(errno);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::size_t NameMaxOf(const std::string& dir) {
    long max = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    return max > 0 ? static_cast<std::size_t>(max) : 255;
}

std::string TemporaryPrefix(const std::string& base, std::size_t nameMax) {
    const std::size_t tag = std::strlen(kTag);
    if (1 + base.size() + tag + kUniqueChars <= nameMax) return "." + base + kTag;
    const std::size_t fixed = 1 + 1 + 16 + tag + kUniqueChars;
    std::size_t keep = nameMax > fixed ? nameMax - fixed : 0;
    if (keep > base.size()) keep = base.size();
    // Not in the middle of a UTF-8 sequence.
    while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
    return "." + base.substr(0, keep) + "~" + HashText(base) + kTag;
}

bool IsTemporaryOf(const std::string& name, const std::string& base, std::size_t nameMax) {
    const std::string prefix = TemporaryPrefix(base, nameMax);
    if (name.size() != prefix.size() + kUniqueChars || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool BeginReplacement(const std::string& target, Replacement* r, std::string* why) {
    *r = Replacement{};
    const std::string dir = DirectoryOf(target), base = NameOf(target);
    if (base.empty()) {
        *why = "no file name";
        return false;
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            *why = S_ISDIR(st.st_mode) ? "it is a directory"
                                       : "not a regular file (a FIFO, socket or device)";
            return false;
        }
        r->mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        r->mode = 0666 & ~mask;
    }
    std::string pattern =
        (dir == "/" ? "" : dir) + "/" + TemporaryPrefix(base, NameMaxOf(dir)) + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp creates the file new (O_EXCL): nothing planted under the name is
    // followed or written.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    r->fd = fd;
    r->target = target;
    r->temporary = name.data();
    return true;
}

bool CommitReplacement(const Replacement& r, std::string* why) {
    if (r.fd < 0) {
        *why = "nothing to replace it with";
        return false;
    }
    if (::fchmod(r.fd, r.mode) != 0 || ::fsync(r.fd) != 0 ||
        ::rename(r.temporary.c_str(), r.target.c_str()) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    const int dirFd = ::open(DirectoryOf(r.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

void DiscardReplacement(const Replacement& r) {
    if (!r.temporary.empty()) ::unlink(r.temporary.c_str());
}

bool ReplaceFile(const std::string& target, std::string_view bytes, std::string* why) {
    Replacement r;
    if (!BeginReplacement(target, &r, why)) return false;
    const bool ok = WriteAll(r.fd, bytes, why) && CommitReplacement(r, why);
    ::close(r.fd);  // after fsync: the content is on the disk
    if (!ok) DiscardReplacement(r);
    return ok;
}

}  // namespace standin
