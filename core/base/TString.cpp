/*
 * Keeps text in reference-counted UTF-8 blocks that copies share until one of them writes.
 * Positions count characters while storage counts bytes, so ByteOffsetOf turns one into the other
 * by walking from a position cached in the block. An edit calls PrepareWrite first, which may swap
 * m_buffer, and only then takes pointers into the text; if the length changes it then updates the
 * stored counts, where -1 means not yet counted. Searches run through ScanChars after
 * PrepareCacheRead, which gives the string its own block when another thread owns the shared one's
 * cache.
 */
#include "core/base/TString.h"

#include "core/base/TThreadNumber.h"
#include "core/base/TUtf8.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace HV50
{

namespace
{

constexpr uint32_t kMinCapacity = 16;
// Byte counts are int32, so a text block never exceeds this.
constexpr int64_t kMaxCapacity = INT32_MAX;

// Shared by all strings; while it is null, CollateText compares bytes itself.
std::atomic<TString::TCollateFunction> gCollate{nullptr};

// Callers add up sizes in 64 bits and pass the sum here, so a total past INT32_MAX throws instead
// of wrapping to a small allocation.
uint32_t CheckedCapacity(int64_t bytes)
{
    if (bytes < 0 || bytes > kMaxCapacity)
        throw std::bad_alloc();
    return static_cast<uint32_t>(bytes);
}

// One block: the record followed by its text. The caller writes the text.
TStringBuffer* NewBuffer(uint32_t capacity, int32_t byteLength, int32_t charCount)
{
    // The capacity counts text bytes including the terminating NUL, and the record's size comes on
    // top. The new record starts with one reference, held by the caller, and with the current
    // thread as owner of its position cache.
    void* block = ::operator new(sizeof(TStringBuffer) + capacity);
    char* text = static_cast<char*>(block) + sizeof(TStringBuffer);
    return new (block)
        TStringBuffer{text, 1, charCount, byteLength, capacity, 0, 0, GetCurrentThreadNumber()};
}

void FreeBuffer(TStringBuffer* buffer)
{
    // The record was built by placement new in raw storage, so it is destroyed by hand before the
    // block goes back. The text lies in the same block and needs no release of its own.
    buffer->~TStringBuffer();
    ::operator delete(buffer);
}

// The capacity must be at least bytes + 1. The source needs no terminator, as exactly that many
// bytes are copied and the NUL is written here.
TStringBuffer* NewBufferFrom(const char* text, int32_t bytes, uint32_t capacity, int32_t charCount)
{
    TStringBuffer* buffer = NewBuffer(capacity, bytes, charCount);
    std::memcpy(buffer->text, text, static_cast<size_t>(bytes));
    buffer->text[bytes] = '\0';
    return buffer;
}

// Bytes from 0x80 up pass through unchanged, so folding UTF-8 byte by byte neither damages a
// multi-byte character nor changes a length.
unsigned char FoldAscii(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

bool IsContinuation(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xC0;
}

// Start of the character that ends at the boundary `end`, or -1 when malformed bytes nearby mean
// that only a walk from the front can tell where the boundaries are. Well-formed UTF-8 always
// gets an answer.
int32_t PreviousBoundary(const char* text, int32_t end)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    int32_t start = end - 1;
    // Steps back over at most three continuation bytes, as a UTF-8 character has four bytes at
    // most. For E2 82 AC with end 3, start goes from 2 to 0, and the lead byte's length of 3
    // matches end - start.
    while (start > 0 && end - start < 4 && IsContinuation(bytes[start]))
        --start;
    if (Utf8LeadLength(bytes[start]) != end - start)
        return -1;
    // A longer lead byte just before would swallow this one when read forward.
    for (int32_t back = 1; back <= 3 && start - back >= 0; ++back)
    {
        // In C3 A9 61 with end 3, start is 2 and the C3 two bytes back has length 2, which does
        // not reach past its own character, so the boundary stands. An E2 right before the 61
        // would claim it and give -1.
        const unsigned char byte = bytes[start - back];
        if (byte >= 0xC0 && Utf8LeadLength(byte) > back)
            return -1;
    }
    return start;
}

// Tests characters from `start` to `stop` inclusive (downwards when backward); the index of the
// first that passes becomes the cached position.
template <class Test> int ScanChars(TStringBuffer* buffer, int start, int stop, bool backward, Test&& test)
{
    if (backward)
    {
        for (int index = start; index >= stop; --index)
        {
            // Each lookup leaves the cache on this index, so the next one, a character lower,
            // normally costs a single step back.
            const int32_t offset = buffer->ByteOffsetOf(index);
            if (test(buffer->text + offset))
                return index;
        }
        return -1;
    }
    int32_t offset = buffer->ByteOffsetOf(start);
    for (int index = start; index <= stop; ++index)
    {
        if (test(buffer->text + offset))
        {
            buffer->cachedIndex = index;
            buffer->cachedOffset = offset;
            return index;
        }
        // A step of 0 means the text has ended, so the scan stops even if stop lies further on.
        const int step = Utf8StepBytes(buffer->text + offset);
        if (step == 0)
            break;
        offset += step;
    }
    return -1;
}

} // namespace

// Byte offset of a character index, found from the nearest useful starting point: forward from the
// cached position, back from it, or forward from the front. An index past the end gives the offset
// of the end. Since it moves the cache even for a plain read, callers on a block that may be
// shared must go through PrepareCacheRead or PrepareWrite first.
int32_t TStringBuffer::ByteOffsetOf(int32_t index)
{
    if (index <= 0)
        return 0;
    int32_t from = 0;
    int32_t offset = 0;
    if (index >= cachedIndex)
    {
        from = cachedIndex;
        offset = cachedOffset;
    }
    else if (index > cachedIndex / 2)
    {
        // Walking back pays only when the index is nearer to the cache than to the front. With the
        // cache at 100, index 60 takes 40 steps back, while index 40 takes 40 steps from the front
        // instead of 60 back.
        int32_t back = cachedOffset;
        for (int32_t i = cachedIndex; i > index && back >= 0; --i)
            back = PreviousBoundary(text, back);
        // A negative result means malformed bytes stopped the backward walk; from and offset are
        // still 0, so the loop below starts again at the front.
        if (back >= 0)
        {
            cachedIndex = index;
            cachedOffset = back;
            return back;
        }
    }
    while (from < index)
    {
        const int step = Utf8StepBytes(text + offset);
        if (step == 0)
            break;
        offset += step;
        ++from;
    }
    // Stores the steps really taken, not the index asked for, so an index past the end cannot
    // leave a cached position that does not exist.
    cachedIndex = from;
    cachedOffset = offset;
    return offset;
}

// --- Construction and ownership -------------------------------------------------------------

TString::TString(const char* text)
{
    if (!text)
    {
        m_buffer = NewBufferFrom("", 0, kMinCapacity, 0);
        return;
    }
    const auto bytes = static_cast<int32_t>(CheckedCapacity(static_cast<int64_t>(std::strlen(text))));
    // Zero or one byte is also the number of characters; a longer text is left at -1 and counted
    // by Length when first asked.
    m_buffer = NewBufferFrom(text, bytes, static_cast<uint32_t>(bytes) + 1, bytes <= 1 ? bytes : -1);
}

// Code point 0 and one that cannot be encoded leave the string without a buffer, a state the other
// methods treat as empty text.
TString::TString(char32_t codePoint) : m_buffer(nullptr)
{
    char encoded[4];
    const int bytes = Utf8Encode(codePoint, encoded);
    if (codePoint != 0 && bytes > 0)
        m_buffer = NewBufferFrom(encoded, bytes, kMinCapacity, 1);
}

TString::TString(const char* text, int length)
{
    // The length is an upper limit in bytes: strnlen stops at an earlier NUL, so the stored byte
    // length agrees with the terminated text. A null text or a length of 0 or less gives an empty
    // string.
    const int32_t bytes =
        (text && length > 0) ? static_cast<int32_t>(strnlen(text, static_cast<size_t>(length))) : 0;
    const uint32_t capacity = std::max(CheckedCapacity(int64_t{bytes} + 1), kMinCapacity);
    m_buffer = NewBufferFrom(bytes > 0 ? text : "", bytes, capacity, bytes == 0 ? 0 : -1);
}

TString::~TString()
{
    Release();
}

void TString::Release() noexcept
{
    // Whoever brings the count from 1 to 0 frees the block. The acquire-release order makes the
    // other holders' earlier writes to it visible before it is destroyed.
    if (m_buffer && m_buffer->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        FreeBuffer(m_buffer);
    m_buffer = nullptr;
}

TString& TString::operator=(const TString& other) noexcept
{
    // The same block on both sides covers self-assignment and needs no change to the count.
    if (m_buffer != other.m_buffer)
    {
        if (other.m_buffer)
            other.m_buffer->references.fetch_add(1, std::memory_order_relaxed);
        Release();
        m_buffer = other.m_buffer;
    }
    return *this;
}

TString& TString::operator=(TString&& other) noexcept
{
    if (this != &other)
    {
        // The reference moves over without touching the count. The check above keeps a self-move
        // from releasing the string's own text.
        Release();
        m_buffer = other.m_buffer;
        other.m_buffer = nullptr;
    }
    return *this;
}

TString& TString::operator=(const char* text)
{
    // The new string is built before the old block is released, so text may point into this
    // string. Assign relies on the same order.
    return *this = TString(text);
}

void TString::Assign(const char* text, int length)
{
    *this = TString(text, length);
}

// Moves the text to a fresh block held by this string alone and drops its reference to the old
// one. The capacity is raised to fit the text and its NUL, so passing 0 means a tight private
// copy. Pointers taken from the old block must not be used afterwards. It needs a buffer to start
// from.
void TString::Reallocate(uint32_t capacity) const
{
    TStringBuffer* old = m_buffer;
    const int32_t bytes = ByteLength();
    capacity = std::max(capacity, static_cast<uint32_t>(bytes) + 1);
    TStringBuffer* fresh =
        NewBufferFrom(old->text, bytes, capacity, old->charCount.load(std::memory_order_relaxed));
    // Another thread's owner may be moving the cache of a shared record, so only a private one's is kept.
    if (old->references.load(std::memory_order_acquire) == 1)
    {
        fresh->cachedIndex = old->cachedIndex;
        fresh->cachedOffset = old->cachedOffset;
    }
    // The other holders may have let go since the copy began, so the old block can turn out to be
    // this string's to free.
    if (old->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        FreeBuffer(old);
    m_buffer = fresh;
}

// Makes the buffer private and at least needed bytes large, the NUL included; needed 0 only ends
// sharing. On a string without a buffer it creates an empty one, so m_buffer is never null
// afterwards.
void TString::PrepareWrite(int64_t needed)
{
    const uint32_t capacity = CheckedCapacity(needed);
    if (!m_buffer)
    {
        m_buffer = NewBufferFrom("", 0, std::max(capacity, kMinCapacity), 0);
        return;
    }
    const bool shared = m_buffer->references.load(std::memory_order_acquire) > 1;
    if (capacity > m_buffer->capacity)
    {
        // Geometric growth keeps a run of appends linear.
        const int64_t grown = int64_t{m_buffer->capacity} + m_buffer->capacity / 2;
        // Going from 16 bytes to a needed 17 gives 24, half as much again. The growth is capped at
        // kMaxCapacity, while a larger single request wins over it.
        Reallocate(std::max({capacity, kMinCapacity, static_cast<uint32_t>(std::min(grown, kMaxCapacity))}));
    }
    else if (shared)
    {
        Reallocate(capacity);
    }
}

// The cached position is plain, unlocked data in the block. While a block is shared, only its
// owner thread may move the cache; any other thread takes a copy here and becomes the owner of
// that.
void TString::PrepareCacheRead() const
{
    if (m_buffer && m_buffer->references.load(std::memory_order_acquire) > 1 &&
        m_buffer->owner != GetCurrentThreadNumber())
        Reallocate(0);
}

const char* TString::TextAt(int index) const
{
    if (index <= 0)
        return c_str();
    PrepareCacheRead();
    // m_buffer is read only after PrepareCacheRead, which may have replaced it. An index above 0
    // needs a buffer, which callers make sure of by checking for empty text first.
    return m_buffer->text + m_buffer->ByteOffsetOf(index);
}

// --- Access ---------------------------------------------------------------------------------

int TString::Length() const
{
    if (!m_buffer)
        return 0;
    // Counted on first use and kept in the block, so every string sharing it profits. Two threads
    // counting at once store the same number, which is why relaxed order is enough.
    int32_t count = m_buffer->charCount.load(std::memory_order_relaxed);
    if (count < 0)
    {
        count = Utf8CountChars(m_buffer->text);
        m_buffer->charCount.store(count, std::memory_order_relaxed);
    }
    return count;
}

int TString::ByteLength() const
{
    if (!m_buffer)
        return 0;
    int32_t bytes = m_buffer->byteLength.load(std::memory_order_relaxed);
    if (bytes < 0)
    {
        bytes = static_cast<int32_t>(std::strlen(m_buffer->text));
        m_buffer->byteLength.store(bytes, std::memory_order_relaxed);
    }
    return bytes;
}

bool TString::IsAscii() const
{
    for (const char* p = c_str(); *p; ++p)
    {
        if (static_cast<unsigned char>(*p) & 0x80)
            return false;
    }
    return true;
}

char32_t TString::CharAt(int index) const
{
    // An index at or past the end gives 0. Negative ones count from the end, so -1 is the last
    // character, and one too far back gives the first.
    if (!m_buffer || index >= Length())
        return 0;
    return Utf8Decode(TextAt(NormalizePos(index)));
}

// For a length of 5, -2 becomes 3 and -9 becomes 0. Positions past the end come back as they are,
// so callers check the upper bound. Length is needed only for a negative position.
int TString::NormalizePos(int pos) const
{
    if (pos >= 0)
        return pos;
    return std::max(Length() + pos, 0);
}

int TString::SearchStart(int pos, TStringFlags flags) const
{
    // The default position means the whole text, so it picks the last character for a backward
    // search and 0 for a forward one. The result may equal Length, which the searches handle
    // themselves.
    if (pos == DefaultPos)
        return (flags.bits & TStringFlags::Backward) ? Length() - 1 : 0;
    return std::min(NormalizePos(pos), Length());
}

// --- Building and editing -------------------------------------------------------------------

TString TString::operator+(const TString& other) const
{
    if (!m_buffer)
        return other;
    if (!other.m_buffer)
        return *this;
    // Both byte lengths are fixed before the allocation, whose size is summed in 64 bits. The
    // character count is carried over only if both sides already know theirs, so joining never
    // forces a count.
    const int32_t left = ByteLength();
    const int32_t right = other.ByteLength();
    const int32_t leftChars = m_buffer->charCount.load(std::memory_order_relaxed);
    const int32_t rightChars = other.m_buffer->charCount.load(std::memory_order_relaxed);
    const uint32_t capacity = std::max(CheckedCapacity(int64_t{left} + right + 1), kMinCapacity);
    TStringBuffer* buffer =
        NewBuffer(capacity, left + right, leftChars >= 0 && rightChars >= 0 ? leftChars + rightChars : -1);
    std::memcpy(buffer->text, m_buffer->text, static_cast<size_t>(left));
    std::memcpy(buffer->text + left, other.m_buffer->text, static_cast<size_t>(right) + 1);
    return TString(buffer);
}

TString TString::operator+(char32_t codePoint) const
{
    TString result(*this);
    result.AppendChar(codePoint);
    return result;
}

TString& TString::operator+=(const TString& other)
{
    if (!other.m_buffer)
        return *this;
    if (!m_buffer)
        return *this = other;
    const TString tail(other); // stays intact when other is this string
    const int32_t length = ByteLength();
    const int32_t extra = tail.ByteLength();
    // When other is this string, tail holds a second reference, so the write goes to a new block
    // and the source stays readable.
    PrepareWrite(int64_t{length} + extra + 1);
    std::memcpy(m_buffer->text + length, tail.m_buffer->text, static_cast<size_t>(extra) + 1);
    m_buffer->byteLength.store(length + extra, std::memory_order_relaxed);
    const int32_t chars = m_buffer->charCount.load(std::memory_order_relaxed);
    const int32_t tailChars = tail.m_buffer->charCount.load(std::memory_order_relaxed);
    m_buffer->charCount.store(chars >= 0 && tailChars >= 0 ? chars + tailChars : -1,
                              std::memory_order_relaxed);
    return *this;
}

void TString::AppendChar(char32_t codePoint)
{
    if (codePoint == 0)
        return;
    char encoded[4];
    const int bytes = Utf8Encode(codePoint, encoded);
    const int32_t length = ByteLength();
    // Room for the longest encoding, four bytes, and the NUL. This also creates the buffer if
    // there was none, so it has to come before the copy.
    PrepareWrite(int64_t{length} + 5);
    std::memcpy(m_buffer->text + length, encoded, static_cast<size_t>(bytes));
    m_buffer->text[length + bytes] = '\0';
    m_buffer->byteLength.store(length + bytes, std::memory_order_relaxed);
    const int32_t chars = m_buffer->charCount.load(std::memory_order_relaxed);
    // A code point that encodes to no bytes adds no character, and an unknown count stays unknown.
    if (bytes > 0 && chars >= 0)
        m_buffer->charCount.store(chars + 1, std::memory_order_relaxed);
}

void TString::Append(const char* text, int length)
{
    *this += TString(text, length);
}

void TString::Insert(int pos, const TString& text)
{
    if (text.IsEmpty())
        return;
    // Holds its own reference, so the inserted text survives when it is this string.
    const TString insert(text);
    pos = NormalizePos(pos);
    if (pos == 0)
    {
        *this = insert + *this;
        return;
    }
    if (pos >= Length())
    {
        *this += insert;
        return;
    }
    const int32_t length = ByteLength();
    const int32_t extra = insert.ByteLength();
    PrepareWrite(int64_t{length} + extra + 1);
    // The position lies strictly inside the text here, so this leaves the cache on pos, before the
    // bytes that move, and it stays valid.
    const int32_t offset = m_buffer->ByteOffsetOf(pos);
    char* target = m_buffer->text + offset;
    // The tail overlaps its new place, hence memmove; the extra byte carries the NUL along. In
    // "abcd" with "XY" put in at 1, "bcd" moves from offset 1 to 3.
    std::memmove(target + extra, target, static_cast<size_t>(length - offset) + 1);
    std::memcpy(target, insert.m_buffer->text, static_cast<size_t>(extra));
    m_buffer->byteLength.store(length + extra, std::memory_order_relaxed);
    const int32_t chars = m_buffer->charCount.load(std::memory_order_relaxed);
    const int32_t insertChars = insert.m_buffer->charCount.load(std::memory_order_relaxed);
    m_buffer->charCount.store(chars >= 0 && insertChars >= 0 ? chars + insertChars : -1,
                              std::memory_order_relaxed);
}

void TString::Erase(int pos, int count)
{
    // Length also makes sure the character count is known, so the new one can be stored by
    // subtraction.
    const int length = Length();
    if (pos < 0)
        pos = std::max(length + pos, 0);
    if (length == 0 || pos >= length || count == 0)
        return;
    PrepareWrite(0);
    const int32_t begin = m_buffer->ByteOffsetOf(pos);
    char* text = m_buffer->text;
    // A negative count erases to the end. Comparing with length - pos avoids the overflow that pos
    // + count could bring for a huge count.
    if (count < 0 || count >= length - pos)
    {
        text[begin] = '\0';
        m_buffer->byteLength.store(begin, std::memory_order_relaxed);
        m_buffer->charCount.store(pos, std::memory_order_relaxed);
        return;
    }
    const int32_t bytes = ByteLength();
    const int32_t end = begin + Utf8CharBytes(text + begin, count);
    std::memmove(text + begin, text + end, static_cast<size_t>(bytes - end) + 1);
    m_buffer->byteLength.store(bytes - (end - begin), std::memory_order_relaxed);
    m_buffer->charCount.store(length - count, std::memory_order_relaxed);
}

void TString::Replace(const TString& search, const TString& replacement, TStringFlags flags, int pos)
{
    // An empty needle would match everywhere without ever moving on.
    if (IsEmpty() || search.IsEmpty())
        return;
    const TString needle(search); // both stay intact when either is this string
    const TString insert(replacement);
    PrepareWrite(0);
    const bool all = flags.bits & TStringFlags::All;
    const bool backward = flags.bits & TStringFlags::Backward;
    // All is handled by the loop here, and After would make Find return the position behind the
    // match instead of its start.
    const TStringFlags findFlags(flags.bits & ~(TStringFlags::All | TStringFlags::After));
    const int32_t needleBytes = needle.ByteLength();
    const int32_t insertBytes = insert.ByteLength();
    // The same for every replacement, so the character count is adjusted without recounting.
    const int charDelta = insert.Length() - needle.Length();
    for (;;)
    {
        const int match = Find(needle, findFlags, pos);
        if (match < 0)
            return;
        const int32_t length = ByteLength();
        const int64_t newLength = int64_t{length} - needleBytes + insertBytes;
        PrepareWrite(newLength + 1);
        // Looked up after PrepareWrite, which may have moved the text to another block. The match
        // has exactly needleBytes bytes even when case is ignored, as folding never changes a byte
        // count.
        const int32_t offset = m_buffer->ByteOffsetOf(match);
        char* target = m_buffer->text + offset;
        std::memmove(target + insertBytes, target + needleBytes,
                     static_cast<size_t>(length - offset - needleBytes) + 1);
        std::memcpy(target, insert.c_str(), static_cast<size_t>(insertBytes));
        // ByteOffsetOf returns early for index 0 and leaves the cache where it was, perhaps behind
        // the match, where offsets have just shifted.
        if (match < m_buffer->cachedIndex)
            m_buffer->cachedIndex = m_buffer->cachedOffset = 0;
        m_buffer->byteLength.store(static_cast<int32_t>(newLength), std::memory_order_relaxed);
        const int32_t chars = m_buffer->charCount.load(std::memory_order_relaxed);
        if (chars >= 0)
            m_buffer->charCount.store(chars + charDelta, std::memory_order_relaxed);
        if (!all)
            return;
        // A backward pass ends at the front; going on from -1 would wrap round to the end.
        if (backward && match == 0)
            return;
        // Going on behind the inserted text keeps it from being searched again. Replacing "a" by
        // "aa" in "aba" matches at 0, continues at 2, matches at 3 and ends with "aabaa".
        pos = backward ? match - 1 : match + insert.Length();
    }
}

TString TString::Substr(int pos, int count) const
{
    const int length = Length();
    const int start = NormalizePos(pos);
    if (length == 0 || start >= length || count == 0 || count < -1)
        return TString();
    // A count of -1 or one past the end means the rest, while other negative counts gave an empty
    // string above. With 5 characters, pos -2 and count 9, start is 3 and chars is 2.
    const int chars = (count == -1 || count > length - start) ? length - start : count;
    // The whole text is returned as another reference to the same block, without copying.
    if (chars == length)
        return *this;
    const char* begin = TextAt(start);
    // A part that reaches the end gets its size by subtraction, without walking its characters.
    // TextAt has to run first, as it may replace m_buffer.
    const int32_t bytes = (start + chars == length)
                              ? ByteLength() - static_cast<int32_t>(begin - m_buffer->text)
                              : Utf8CharBytes(begin, chars);
    return TString(
        NewBufferFrom(begin, bytes, std::max(static_cast<uint32_t>(bytes) + 1, kMinCapacity), chars));
}

void TString::ToLower()
{
    const char* text = c_str();
    // Looks for a capital before writing, so a text without one keeps sharing its block.
    while (*text && !(*text >= 'A' && *text <= 'Z'))
        ++text;
    if (!*text)
        return;
    PrepareWrite(0);
    for (char* p = m_buffer->text; *p; ++p)
        *p = static_cast<char>(FoldAscii(static_cast<unsigned char>(*p)));
}

// The capacity is in bytes. An existing block is always replaced, which ends sharing and may also
// shrink it, though never below the text and its NUL.
void TString::Reserve(int capacity)
{
    const uint32_t wanted = std::max(CheckedCapacity(std::max(capacity, 0)), kMinCapacity);
    if (!m_buffer)
        PrepareWrite(wanted);
    else
        Reallocate(wanted);
}

// --- Searching ------------------------------------------------------------------------------

int TString::Find(const TString& needle, TStringFlags flags, int pos) const
{
    const int length = Length();
    if (length == 0)
        return -1;
    const bool backward = flags.bits & TStringFlags::Backward;
    const bool anchored = flags.bits & TStringFlags::Anchored;
    const bool caseInsensitive = flags.bits & TStringFlags::CaseInsensitive;
    int start = SearchStart(pos, flags);
    if (start >= length)
    {
        if (!backward)
            return -1;
        start = length - 1;
    }
    // A copy, so lowering its case leaves the caller's needle as it was. Folding it once means
    // only the text has to be folded during the scan.
    TString key(needle);
    if (caseInsensitive)
        key.ToLower();
    const int keyChars = key.Length();
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.c_str());
    const size_t keyLength = static_cast<size_t>(key.ByteLength());
    // A forward search stops at the last position where the needle fits: for "hello" and "lo" that
    // is 5 - 2 = 3. An anchored one tests the start alone. An empty needle matches at the start
    // position.
    const int stop = anchored ? start : (backward ? 0 : length - keyChars);
    if (!backward && stop < start)
        return -1;
    PrepareCacheRead();
    const int match = ScanChars(m_buffer, start, stop, backward,
                                [&](const char* at)
                                {
                                    const auto* text = reinterpret_cast<const unsigned char*>(at);
                                    if (!caseInsensitive)
                                        return std::strncmp(at, key.c_str(), keyLength) == 0;
                                    // The key holds no NUL, so the terminator of the text always
                                    // differs from it and ends the comparison before reading
                                    // further.
                                    for (size_t i = 0; i < keyLength; ++i)
                                    {
                                        if (FoldAscii(text[i]) != keyBytes[i])
                                            return false;
                                    }
                                    return true;
                                });
    if (match < 0)
        return -1;
    return (flags.bits & TStringFlags::After) ? match + keyChars : match;
}

int TString::FindChar(char32_t codePoint, TStringFlags flags, int pos) const
{
    const int length = Length();
    if (length == 0)
        return -1;
    const bool backward = flags.bits & TStringFlags::Backward;
    const bool caseInsensitive = flags.bits & TStringFlags::CaseInsensitive;
    int start = SearchStart(pos, flags);
    if (start >= length)
    {
        if (!backward)
            return -1;
        start = length - 1;
    }
    // The test for c < 128 comes before the cast, which would cut a larger code point down to one
    // byte and could turn it into an unrelated letter.
    const auto fold = [caseInsensitive](char32_t c) -> char32_t
    { return caseInsensitive && c < 128 ? FoldAscii(static_cast<unsigned char>(c)) : c; };
    const char32_t target = fold(codePoint);
    const int stop = (flags.bits & TStringFlags::Anchored) ? start : (backward ? 0 : length - 1);
    PrepareCacheRead();
    const int match = ScanChars(m_buffer, start, stop, backward,
                                [&](const char* at) { return fold(Utf8Decode(at)) == target; });
    if (match < 0)
        return -1;
    return (flags.bits & TStringFlags::After) ? match + 1 : match;
}

int TString::FindOneOf(const TString& set, int pos) const
{
    const int length = Length();
    const int start = SearchStart(pos, 0);
    if (length == 0 || set.IsEmpty() || start >= length)
        return -1;
    // ASCII members go in a bit set; the rest are sorted for binary search.
    uint64_t ascii[2] = {0, 0};
    std::vector<char32_t> others;
    for (const char* p = set.c_str(); *p; p += Utf8StepBytes(p))
    {
        const char32_t c = Utf8Decode(p);
        if (c == 0)
            continue; // undecodable bytes match nothing
        if (c < 128)
            ascii[c >> 6] |= uint64_t{1} << (c & 63);
        else
            others.push_back(c);
    }
    // Binary search in the scan below depends on this order; duplicates in the set do no harm.
    std::sort(others.begin(), others.end());
    PrepareCacheRead();
    return ScanChars(m_buffer, start, length - 1, false,
                     [&](const char* at)
                     {
                         const char32_t c = Utf8Decode(at);
                         if (c < 128)
                             return c != 0 && (ascii[c >> 6] >> (c & 63) & 1) != 0;
                         return std::binary_search(others.begin(), others.end(), c);
                     });
}

// --- Numbers and formatting -----------------------------------------------------------------

int TString::ToInt(int pos) const
{
    // Position 0 skips the comparison with Length, so reading a number from the front does not
    // force a character count.
    const int start = NormalizePos(pos);
    if (IsEmpty() || (start != 0 && start >= Length()))
        return 0;
    const long value = std::strtol(TextAt(start), nullptr, 10);
    // Where long is wider than int, a value outside the int range becomes INT_MIN or INT_MAX
    // instead of losing its upper bits.
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

unsigned long TString::ToULong(int pos, int base) const
{
    const int start = NormalizePos(pos);
    if (IsEmpty() || (start != 0 && start >= Length()))
        return 0;
    return std::strtoul(TextAt(start), nullptr, base);
}

float TString::ToFloat(int pos) const
{
    const int start = NormalizePos(pos);
    if (IsEmpty() || (start != 0 && start >= Length()))
        return 0.0f;
    const double value = std::strtod(TextAt(start), nullptr);
    // A finite double beyond the float range, such as 1e39, is turned into an infinity here,
    // because converting it directly is undefined in C++. Infinities and NaN pass on to the cast.
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
        return value > 0 ? HUGE_VALF : -HUGE_VALF;
    return static_cast<float>(value);
}

TString TString::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TString result = VPrintf(format, args);
    va_end(args);
    return result;
}

TString TString::VPrintf(const char* format, va_list args)
{
    if (!format)
        return TString();
    char stackText[4096];
    va_list first;
    // Formatting uses up an argument list, and a long result needs a second pass, so the first one
    // runs on a copy.
    va_copy(first, args);
    const int length = std::vsnprintf(stackText, sizeof stackText, format, first);
    va_end(first);
    if (length < 0)
        return TString();
    // The returned length leaves out the NUL, so 4095 characters still fit the stack array and
    // 4096 go to a block of their own.
    if (length < static_cast<int>(sizeof stackText))
        return TString(stackText, length);
    // Counts stay unknown: a %c of 0 may have put a NUL inside.
    const uint32_t capacity = CheckedCapacity(int64_t{length} + 1);
    TString result(NewBuffer(capacity, -1, -1));
    result.m_buffer->text[0] = '\0';
    std::vsnprintf(result.m_buffer->text, capacity, format, args);
    return result;
}

// --- Comparison -----------------------------------------------------------------------------

int TString::Compare(const TString& other, TStringFlags flags) const
{
    // Also covers two strings without a buffer. Below, a missing buffer and an empty text count as
    // equal.
    if (m_buffer == other.m_buffer)
        return 0;
    if (!m_buffer)
        return other.IsEmpty() ? 0 : -1;
    if (!other.m_buffer)
        return IsEmpty() ? 0 : 1;
    const int result =
        CollateText(m_buffer->text, other.m_buffer->text, flags.bits & TStringFlags::CaseInsensitive);
    return (result > 0) - (result < 0);
}

int TString::CollateText(const char* a, const char* b, bool caseInsensitive)
{
    a = a ? a : "";
    b = b ? b : "";
    // An installed function decides alone and is not given the case flag. Equality through
    // operator== never comes here and always compares bytes.
    if (const TCollateFunction collate = gCollate.load(std::memory_order_acquire))
        return collate(a, b);
    const auto* left = reinterpret_cast<const unsigned char*>(a);
    const auto* right = reinterpret_cast<const unsigned char*>(b);
    if (caseInsensitive)
    {
        // Testing only the left side for the end is enough: if the right text ends first, its NUL
        // differs from the left byte and stops the loop.
        while (*left && FoldAscii(*left) == FoldAscii(*right))
        {
            ++left;
            ++right;
        }
        const int difference = FoldAscii(*left) - FoldAscii(*right);
        return (difference > 0) - (difference < 0);
    }
    const int result = std::strcmp(a, b);
    return (result > 0) - (result < 0);
}

void TString::SetCollateFunction(TCollateFunction collate)
{
    // Pairs with the acquire load in CollateText, so whatever the setting thread prepared
    // beforehand is visible to a thread that sees the new function. Passing null brings back the
    // byte comparison.
    gCollate.store(collate, std::memory_order_release);
}

bool TString::operator==(const TString& other) const
{
    if (m_buffer == other.m_buffer)
        return true;
    const int32_t bytes = ByteLength();
    // The lengths are compared first, so memcmp never reads past the shorter text.
    return bytes == other.ByteLength() &&
           std::memcmp(c_str(), other.c_str(), static_cast<size_t>(bytes)) == 0;
}

bool TString::operator==(const char* text) const
{
    return std::strcmp(c_str(), text ? text : "") == 0;
}

char32_t TString::ToLowerAscii(char32_t codePoint)
{
    // A code point outside ASCII gives 0, not itself, so callers can't use the result as a general
    // lower-case form.
    return codePoint < 128 ? FoldAscii(static_cast<unsigned char>(codePoint)) : 0;
}

bool TString::IsDigitAscii(char32_t codePoint)
{
    return codePoint >= '0' && codePoint <= '9';
}

} // namespace HV50
