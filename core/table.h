#pragma once
// 1-based tables, as the model's tables are numbered.
//
// A table starts with room for its written capacity, every entry a zero
// value, which is all the default arithmetic ever uses. The precise
// arithmetic has no fixed capacity: its tables are sized to the structure
// (resize), so that they grow with it instead of being laid out for the
// largest case.
//
// With ZANTRIX_TABLE_CHECKS defined (the default build), every access outside
// 1..size stops the program at once with a message: reading or writing
// outside a table is a programming error, never a result. (The entries are
// then reached through data(): the library's own check of the same index
// would only be made a second time.)

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace zantrix {

// Out of line and cold: the accesses that check against it stay small enough
// to be inlined where the tables are read in the inner loops.
[[noreturn, gnu::cold, gnu::noinline]] inline void tableIndexFault(const char* what, long index,
                                                                   long capacity) {
    std::fprintf(stderr, "zantrix: internal fault: %s index %ld outside 1..%ld\n", what, index,
                 capacity);
    std::abort();
}

template <typename T, int Capacity>
class Table {
public:
    // The written capacity, the size a table starts with.
    static constexpr int capacity = Capacity;

    [[gnu::always_inline]] T& operator()(int i) {
        check(i);
        return items_.data()[static_cast<size_t>(i - 1)];
    }
    [[gnu::always_inline]] const T& operator()(int i) const {
        check(i);
        return items_.data()[static_cast<size_t>(i - 1)];
    }
    void fill(const T& v) { items_.assign(items_.size(), v); }

    // Entries 1..size; new ones are zero values, the others keep theirs.
    int size() const { return static_cast<int>(items_.size()); }
    void resize(int n) { items_.resize(static_cast<size_t>(n < 0 ? 0 : n)); }

private:
    void check([[maybe_unused]] int i) const {
#ifdef ZANTRIX_TABLE_CHECKS
        if (i < 1 || i > size()) tableIndexFault("table", i, size());
#endif
    }
    std::vector<T> items_ = std::vector<T>(static_cast<size_t>(Capacity));
};

// A table of rows x Cols entries addressed as (row, column), both from 1;
// Rows is the written number of rows, the one it starts with.
template <typename T, int Rows, int Cols>
class Table2 {
public:
    static constexpr int rows = Rows;
    static constexpr int cols = Cols;

    [[gnu::always_inline]] T& operator()(int r, int c) {
        check(r, c);
        return items_.data()[static_cast<size_t>(r - 1) * Cols + static_cast<size_t>(c - 1)];
    }
    [[gnu::always_inline]] const T& operator()(int r, int c) const {
        check(r, c);
        return items_.data()[static_cast<size_t>(r - 1) * Cols + static_cast<size_t>(c - 1)];
    }
    void fill(const T& v) { items_.assign(items_.size(), v); }

    // Rows 1..rowCount; new rows hold zero values, the others keep theirs.
    int rowCount() const { return static_cast<int>(items_.size() / Cols); }
    void resizeRows(int n) { items_.resize(static_cast<size_t>(n < 0 ? 0 : n) * Cols); }

private:
    void check([[maybe_unused]] int r, [[maybe_unused]] int c) const {
#ifdef ZANTRIX_TABLE_CHECKS
        if (r < 1 || r > rowCount()) tableIndexFault("row", r, rowCount());
        if (c < 1 || c > Cols) tableIndexFault("column", c, Cols);
#endif
    }
    std::vector<T> items_ = std::vector<T>(static_cast<size_t>(Rows) * Cols);
};

}  // namespace zantrix
