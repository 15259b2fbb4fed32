#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

// An array of an index: either inside a private mapping of the index file (read lazily, so a
// big index costs nothing until it is used; writes stay in this process) or owned in memory.
// Growing moves it into memory.
template <class T> class IndexColumn {
public:
    size_t size() const { return m_size; }
    const T* data() const { return m_data; }
    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }

    void Adopt(T* mapped, size_t size)
    {
        m_owned.clear();
        m_owned.shrink_to_fit();
        m_data = mapped;
        m_size = size;
    }
    void Assign(size_t size, T value)
    {
        m_owned.assign(size, value);
        Point();
    }
    void Resize(size_t size, T value)
    {
        if (m_data != m_owned.data()) {
            std::vector<T> copy(m_data, m_data + m_size);
            m_owned.swap(copy);
        }
        m_owned.resize(size, value);
        Point();
    }
    void Clear() { Assign(0, T {}); }

private:
    void Point()
    {
        m_data = m_owned.data();
        m_size = m_owned.size();
    }

    std::vector<T> m_owned;
    T* m_data = nullptr;
    size_t m_size = 0;
};
