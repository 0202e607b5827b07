// Loaded with LD_PRELOAD, fails the calls of one kind that write files into
// one folder from the Nth on, as a disk that has filled up or a drive that
// has failed would, and lets every other call through. Only calls on files
// inside FAILWRITES_DIR are counted (a descriptor's file is found through
// /proc/self/fd), so what Qt or the C library write elsewhere does not shift
// the count.
//
//   FAILWRITES_DIR    the folder whose files are watched (an absolute path)
//   FAILWRITES_CALL   write | fsync | link | rename
//                     (fsync counts fsync and fdatasync; link counts the
//                     linkat that names a file written unnamed; rename counts
//                     rename, renameat and renameat2)
//   FAILWRITES_AT     N: the Nth such call and every later one fail
//   FAILWRITES_ERRNO  ENOSPC or EIO
//
// A sync of a file with nothing written since its last sync is not counted:
// there is nothing it could lose. failwrites_injected() tells the program
// under test how many failures have been injected so far. (Glibc declares
// some of these functions noexcept; the definitions here match.)
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
enum class Kind { None, Write, Sync, Link, Rename };

struct Settings
{
    Kind kind = Kind::None;
    long at = 0;
    int error = EIO;
    char dir[4096] = {};
    size_t dirLength = 0;
};

const Settings &settings()
{
    static const Settings loaded = [] {
        Settings s;
        const char *dir = std::getenv("FAILWRITES_DIR");
        const char *call = std::getenv("FAILWRITES_CALL");
        const char *at = std::getenv("FAILWRITES_AT");
        const char *error = std::getenv("FAILWRITES_ERRNO");
        if (!dir || !call || !at || std::strlen(dir) + 2 > sizeof s.dir)
            return s;
        std::snprintf(s.dir, sizeof s.dir, "%s/", dir);
        s.dirLength = std::strlen(s.dir);
        s.at = std::atol(at);
        s.error = error && std::strcmp(error, "ENOSPC") == 0 ? ENOSPC : EIO;
        if (std::strcmp(call, "write") == 0)
            s.kind = Kind::Write;
        else if (std::strcmp(call, "fsync") == 0)
            s.kind = Kind::Sync;
        else if (std::strcmp(call, "link") == 0)
            s.kind = Kind::Link;
        else if (std::strcmp(call, "rename") == 0)
            s.kind = Kind::Rename;
        return s;
    }();
    return loaded;
}

std::atomic<long> calls{0};
std::atomic<int> injected{0};

// Files written since their last sync, by descriptor.
constexpr int MaxTracked = 4096;
std::atomic<bool> unsynced[MaxTracked];

template <typename F> F next(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool pathWatched(const char *path)
{
    const Settings &s = settings();
    return path && s.dirLength && std::strncmp(path, s.dir, s.dirLength) == 0;
}

bool fdWatched(int fd)
{
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return false;
    target[length] = '\0';
    return pathWatched(target);
}

// True when this watched call is the one to fail; errno is then set.
bool failNow(Kind kind)
{
    const Settings &s = settings();
    if (s.kind != kind)
        return false;
    if (++calls < s.at)
        return false;
    ++injected;
    errno = s.error;
    return true;
}

void markUnsynced(int fd, bool value)
{
    if (fd >= 0 && fd < MaxTracked)
        unsynced[fd] = value;
}

int syncFile(int fd, const char *name)
{
    using Sync = int (*)(int);
    static const Sync real = next<Sync>(name);
    const bool dirty = fd >= 0 && fd < MaxTracked && unsynced[fd];
    if (dirty && fdWatched(fd) && failNow(Kind::Sync))
        return -1;
    const int result = real(fd);
    if (result == 0)
        markUnsynced(fd, false);
    return result;
}
} // namespace

extern "C" {
__attribute__((visibility("default"))) int failwrites_injected()
{
    return injected;
}

__attribute__((visibility("default"))) ssize_t write(int fd, const void *buffer, size_t count)
{
    using Write = ssize_t (*)(int, const void *, size_t);
    static const Write real = next<Write>("write");
    if (fdWatched(fd)) {
        if (failNow(Kind::Write))
            return -1;
        markUnsynced(fd, true);
    }
    return real(fd, buffer, count);
}

__attribute__((visibility("default"))) int fsync(int fd)
{
    return syncFile(fd, "fsync");
}

__attribute__((visibility("default"))) int fdatasync(int fd)
{
    return syncFile(fd, "fdatasync");
}

__attribute__((visibility("default"))) int close(int fd)
{
    using Close = int (*)(int);
    static const Close real = next<Close>("close");
    markUnsynced(fd, false);
    return real(fd);
}

__attribute__((visibility("default"))) int linkat(int oldDir, const char *oldPath, int newDir,
                                                  const char *newPath, int flags) noexcept
{
    using Link = int (*)(int, const char *, int, const char *, int);
    static const Link real = next<Link>("linkat");
    if (pathWatched(newPath) && failNow(Kind::Link))
        return -1;
    return real(oldDir, oldPath, newDir, newPath, flags);
}

__attribute__((visibility("default"))) int rename(const char *oldPath, const char *newPath) noexcept
{
    using Rename = int (*)(const char *, const char *);
    static const Rename real = next<Rename>("rename");
    if (pathWatched(newPath) && failNow(Kind::Rename))
        return -1;
    return real(oldPath, newPath);
}

__attribute__((visibility("default"))) int renameat(int oldDir, const char *oldPath, int newDir,
                                                    const char *newPath) noexcept
{
    using Rename = int (*)(int, const char *, int, const char *);
    static const Rename real = next<Rename>("renameat");
    if (pathWatched(newPath) && failNow(Kind::Rename))
        return -1;
    return real(oldDir, oldPath, newDir, newPath);
}

__attribute__((visibility("default"))) int renameat2(int oldDir, const char *oldPath, int newDir,
                                                     const char *newPath, unsigned flags) noexcept
{
    using Rename = int (*)(int, const char *, int, const char *, unsigned);
    static const Rename real = next<Rename>("renameat2");
    if (pathWatched(newPath) && failNow(Kind::Rename))
        return -1;
    return real(oldDir, oldPath, newDir, newPath, flags);
}
}
