#pragma once
// 1-based tables of fixed capacity, as the model's tables are numbered.
//
// With ZANTRIX_TABLE_CHECKS defined (the default build), every access outside
// 1..capacity stops the program at once with a message: reading or writing
// outside a table is a programming error, never a result.

#include <array>
#include <cstdio>
#include <cstdlib>

namespace zantrix {

[[noreturn]] inline void tableIndexFault(const char* what, long index, long capacity) {
    std::fprintf(stderr, "zantrix: internal fault: %s index %ld outside 1..%ld\n", what, index,
                 capacity);
    std::abort();
}

template <typename T, int Capacity>
class Table {
public:
    static constexpr int capacity = Capacity;

    T& operator()(int i) {
        check(i);
        return items_[static_cast<size_t>(i - 1)];
    }
    const T& operator()(int i) const {
        check(i);
        return items_[static_cast<size_t>(i - 1)];
    }
    void fill(const T& v) { items_.fill(v); }

private:
    static void check([[maybe_unused]] int i) {
#ifdef ZANTRIX_TABLE_CHECKS
        if (i < 1 || i > Capacity) tableIndexFault("table", i, Capacity);
#endif
    }
    std::array<T, Capacity> items_{};
};

// A table of Rows x Cols entries addressed as (row, column), both from 1.
template <typename T, int Rows, int Cols>
class Table2 {
public:
    static constexpr int rows = Rows;
    static constexpr int cols = Cols;

    T& operator()(int r, int c) {
        check(r, c);
        return items_[static_cast<size_t>((r - 1) * Cols + (c - 1))];
    }
    const T& operator()(int r, int c) const {
        check(r, c);
        return items_[static_cast<size_t>((r - 1) * Cols + (c - 1))];
    }
    void fill(const T& v) { items_.fill(v); }

private:
    static void check([[maybe_unused]] int r, [[maybe_unused]] int c) {
#ifdef ZANTRIX_TABLE_CHECKS
        if (r < 1 || r > Rows) tableIndexFault("row", r, Rows);
        if (c < 1 || c > Cols) tableIndexFault("column", c, Cols);
#endif
    }
    std::array<T, static_cast<size_t>(Rows) * Cols> items_{};
};

}  // namespace zantrix
