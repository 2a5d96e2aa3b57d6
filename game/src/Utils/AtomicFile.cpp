/*
 * Replaces a file's text in one step: the text goes to a sibling named with ".tmp", is flushed to
 * disk and is then renamed over the target. A failure before the rename leaves the old target as
 * it was.
 */
#include "Utils/AtomicFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

void writeFileAtomically(const std::filesystem::path& target, const std::string& text) {
    std::filesystem::path temporary = target;
    temporary += ".tmp";
    const auto fail = [&](int error, const std::string& what) {
        throw std::system_error(error, std::generic_category(), what + " " + temporary.string());
    };
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        fail(errno, "can't create");
    // The mode given to open counts only for a file it creates; a leftover temporary would keep
    // its old permissions.
    bool ok = ::fchmod(fd, 0600) == 0;
    std::size_t written = 0;
    while (ok && written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            written += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    // Saved now because close and unlink may overwrite errno before it is reported.
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        fail(savedErrno, "can't write");
    }
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
    if (error) {
        ::unlink(temporary.c_str());
        throw std::system_error(error, "can't rename " + temporary.string() + " to " + target.string());
    }
}
