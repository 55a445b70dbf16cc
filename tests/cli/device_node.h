#pragma once

// Private copies of the system's character devices, so that a test can write
// to "/dev/null" or "/dev/full" in its own folder and check afterwards that
// the node is still the device it was, without risking the system's own.

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

struct DeviceNumber {
    unsigned major;
    unsigned minor;
};

// The numbers Linux gives its memory devices.
inline constexpr DeviceNumber NullDevice{1, 3};
inline constexpr DeviceNumber FullDevice{1, 7};

// Only root may make device nodes.
inline bool MayMakeDevices()
{
    return ::geteuid() == 0;
}

// Makes a character device node at `path`; false when it cannot (errno says why).
inline bool MakeCharacterDevice(const std::string& path, DeviceNumber device)
{
    return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(device.major, device.minor)) == 0;
}

// Whether `path` itself (not what it may link to) is that character device.
inline bool IsCharacterDevice(const std::string& path, DeviceNumber device)
{
    struct stat status { };
    return ::lstat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode) &&
        status.st_rdev == makedev(device.major, device.minor);
}

// Whether `path` itself is a named pipe.
inline bool IsNamedPipe(const std::string& path)
{
    struct stat status { };
    return ::lstat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
}
