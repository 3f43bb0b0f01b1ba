#pragma once

// The feed's lists: the items the repository publishes and the rows a tab
// publishes are snapshots whose copies share their storage.
//
// A list that grows by pages is copied at every publication (the repository
// keeps its list and publishes it, a tab view model keeps its rows and
// publishes them, the page keeps the rows its table counted). With a plain
// vector each copy is a pass over the whole list, so a page appended to a
// long list cost what the list holds. A VLTFeedList is a handle on shared,
// append-only storage and a size: copying one is a reference count, and a
// copy sees its own elements for as long as it lives, whatever is appended to
// it or to the list it was copied from.
//
// Storage is a table of fixed chunks of kChunk slots. A slot is written once,
// when an append claims it, and never changes afterwards, so a chunk that is
// full is immutable and shared by every list that holds it. Appending to a
// list whose end is the storage's end (nobody appended past it) claims the
// next slot in place; appending to a list that is shorter than what its
// storage holds (a copy of an older list, or one that popped its last
// element) forks: a new table that shares the full chunks below the list's
// end and copies the partial one, so the other lists never see the change.
// The chunks belong to an arena shared by a list and every list copied or
// forked from it, and are freed with the last of them: tables hold plain
// pointers, so a fork copies them without touching a count per chunk. A
// fork's copied partial chunk stays in the arena: a list forked at every
// page (rows whose tail row is replaced) holds at most one chunk per page
// more than it shows, until a list is built anew.
//
// Costs: copy O(1); size, index and iteration O(1) per element (two
// indirections); push_back O(1) amortised in place, O(n / kChunk + kChunk)
// when it forks or the table grows (pointer copies, the table doubling);
// pop_back O(1) (the element stays in the arena until no list holds it);
// commonPrefix O(n / kChunk + kChunk) for lists that share chunks.
//
// Threads: a list handed to another thread (a published snapshot) may be
// read there while the thread that made it keeps appending to its own copy:
// a slot is claimed with an atomic compare-and-swap on the storage's count,
// so two threads appending to copies of one list never share a slot (the
// second forks), and an element is written before the list that holds it is
// handed on. A single VLTFeedList object is, like a vector, not written from
// two threads at once.
//
// Elements are read as const: a list that shares storage cannot change them
// in place. Build a new list (or keep appending) instead.

#include <algorithm>
#include <array>
#include <atomic>
#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace velotra {

template <class T>
class VLTFeedList {
public:
    /// Slots per chunk of storage.
    static constexpr std::size_t kChunk = 32;

private:
    struct Chunk {
        std::array<T, kChunk> slots{};
    };
    // Owns every chunk made for a list and the lists copied or forked from
    // it, so tables hold plain pointers: a fork copies them without touching
    // a reference count per chunk.
    struct Arena {
        Chunk* make() {
            auto chunk = std::make_unique<Chunk>();
            Chunk* made = chunk.get();
            std::lock_guard<std::mutex> lock(mutex);
            chunks.push_back(std::move(chunk));
            return made;
        }
        std::mutex mutex;
        std::vector<std::unique_ptr<Chunk>> chunks;
    };
    struct Storage {
        Storage(std::shared_ptr<Arena> owner, std::size_t chunkCapacity)
            : arena(std::move(owner)), chunks(new Chunk*[chunkCapacity]()), capacity(chunkCapacity) {}
        const std::shared_ptr<Arena> arena;
        // Fixed at creation: a table that is full is replaced, never grown.
        const std::unique_ptr<Chunk*[]> chunks;
        const std::size_t capacity;
        // The slots handed out so far; only the list whose size equals it
        // may append in place.
        std::atomic<std::size_t> claimed{0};
    };

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = const T&;
    using const_reference = const T&;
    using pointer = const T*;
    using const_pointer = const T*;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        reference operator*() const { return storage_->chunks[index_ / kChunk]->slots[index_ % kChunk]; }
        pointer operator->() const { return &**this; }
        reference operator[](difference_type n) const { return *(*this + n); }
        const_iterator& operator++() { return ++index_, *this; }
        const_iterator operator++(int) { return const_iterator(storage_, index_++); }
        const_iterator& operator--() { return --index_, *this; }
        const_iterator operator--(int) { return const_iterator(storage_, index_--); }
        const_iterator& operator+=(difference_type n) { return index_ += static_cast<std::size_t>(n), *this; }
        const_iterator& operator-=(difference_type n) { return index_ -= static_cast<std::size_t>(n), *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.index_ == b.index_; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.index_ <=> b.index_; }

    private:
        friend class VLTFeedList;
        const_iterator(const Storage* storage, std::size_t index) : storage_(storage), index_(index) {}
        const Storage* storage_ = nullptr;
        std::size_t index_ = 0;
    };
    using iterator = const_iterator;

    VLTFeedList() = default;
    VLTFeedList(std::initializer_list<T> values) { append(values.begin(), values.end()); }
    template <class It, class = decltype(*std::declval<It&>()), class = decltype(++std::declval<It&>())>
    VLTFeedList(It first, It last) {
        append(first, last);
    }

    size_type size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }

    const_reference operator[](size_type i) const { return storage_->chunks[i / kChunk]->slots[i % kChunk]; }
    const_reference at(size_type i) const {
        if (i >= size_) throw std::out_of_range("VLTFeedList::at");
        return (*this)[i];
    }
    const_reference front() const { return (*this)[0]; }
    const_reference back() const { return (*this)[size_ - 1]; }

    const_iterator begin() const noexcept { return const_iterator(storage_.get(), 0); }
    const_iterator end() const noexcept { return const_iterator(storage_.get(), size_); }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }

    /// Appends `value`; copies of this list made earlier do not see it.
    void push_back(T value) {
        if (!claimInPlace()) {
            fork();
            claimInPlace();
        }
        slot(size_) = std::move(value);
        ++size_;
    }
    template <class... Args>
    void emplace_back(Args&&... args) {
        push_back(T(std::forward<Args>(args)...));
    }
    template <class It>
    void append(It first, It last) {
        for (; first != last; ++first) push_back(*first);
    }
    void append(const VLTFeedList& other) { append(other.begin(), other.end()); }

    /// Drops the last element from this list (it stays in the storage for
    /// the lists that hold it).
    void pop_back() noexcept { --size_; }
    void clear() noexcept {
        storage_.reset();
        size_ = 0;
    }
    /// Room for `count` elements in one table, so appending up to it does not
    /// grow the table again; it never shrinks.
    void reserve(size_type count) {
        if (count <= size_) return;
        const std::size_t chunks = (count + kChunk - 1) / kChunk;
        if (storage_ && chunks <= storage_->capacity) return;
        fork(chunks);
    }

    /// How many leading elements this list and `other` have in common (equal
    /// elements); chunks both lists share count whole without a comparison.
    size_type commonPrefix(const VLTFeedList& other) const {
        const std::size_t limit = std::min(size_, other.size_);
        std::size_t i = 0;
        while (i < limit) {
            const std::size_t chunk = i / kChunk;
            if (i % kChunk == 0 && i + kChunk <= limit &&
                storage_->chunks[chunk] == other.storage_->chunks[chunk]) {
                i += kChunk;
                continue;
            }
            if (!((*this)[i] == other[i])) break;
            ++i;
        }
        return i;
    }

    friend bool operator==(const VLTFeedList& a, const VLTFeedList& b) {
        return a.size_ == b.size_ && a.commonPrefix(b) == a.size_;
    }

private:
    T& slot(std::size_t i) { return storage_->chunks[i / kChunk]->slots[i % kChunk]; }

    // Claims slot size_ when this list's end is its storage's end and the
    // table has room for it.
    bool claimInPlace() {
        if (!storage_) return false;
        const std::size_t chunk = size_ / kChunk;
        if (chunk >= storage_->capacity) return false;
        std::size_t expected = size_;
        if (!storage_->claimed.compare_exchange_strong(expected, size_ + 1, std::memory_order_acq_rel))
            return false;
        if (size_ % kChunk == 0) storage_->chunks[chunk] = storage_->arena->make();
        return true;
    }

    // A table of its own for this list: the full chunks below its end
    // shared, the partial one copied, room for at least `minChunks` chunks
    // (else twice what it holds). The chunks stay in the list's arena.
    void fork(std::size_t minChunks = 0) {
        const std::size_t full = size_ / kChunk;
        const std::size_t rest = size_ % kChunk;
        const std::size_t capacity = std::max({minChunks, 2 * (full + 1), std::size_t{4}});
        auto storage = std::make_shared<Storage>(storage_ ? storage_->arena : std::make_shared<Arena>(), capacity);
        if (full) std::copy(storage_->chunks.get(), storage_->chunks.get() + full, storage->chunks.get());
        if (rest) {
            Chunk* chunk = storage->arena->make();
            const auto& from = storage_->chunks[full]->slots;
            std::copy(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(rest), chunk->slots.begin());
            storage->chunks[full] = chunk;
        }
        storage->claimed.store(size_, std::memory_order_relaxed);
        storage_ = std::move(storage);
    }

    std::shared_ptr<Storage> storage_;
    std::size_t size_ = 0;
};

}  // namespace velotra
