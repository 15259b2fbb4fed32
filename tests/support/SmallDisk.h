#pragma once

#include <string>

// A small file system of its own (tmpfs) that a test fills and frees again. Mounting needs
// root; without it Mounted() is false and Why() says why.
class SmallDisk {
public:
    SmallDisk(std::string path, long bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string& Why() const { return m_why; }
    const std::string& Path() const { return m_path; }
    // Takes every free byte (a filler file written until the disk is full); Free gives them back.
    void Fill();
    void Free();

private:
    std::string m_path;
    bool m_mounted = false;
    std::string m_why;
    int m_fillers = 0;
};
