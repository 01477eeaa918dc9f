#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>

namespace HV50
{

// The shared record behind a TString: UTF-8 text with its NUL in one heap block, the lazily
// computed counts, and a one-entry character-index-to-byte-offset cache.
struct TStringBuffer
{
    char* text;                      // points just past this record, inside the same block
    std::atomic<int32_t> references; // TString objects sharing the record
    std::atomic<int32_t> charCount;  // code points; -1 until counted
    std::atomic<int32_t> byteLength; // bytes before the NUL; -1 until measured
    uint32_t capacity;               // bytes of the text block, NUL included
    int32_t cachedIndex;             // a character index whose byte offset is known
    int32_t cachedOffset;            // byte offset of cachedIndex
    int32_t owner;                   // engine thread number of the creating thread

    // Byte offset of a character index, walking from the cache; the result becomes the cache.
    int32_t ByteOffsetOf(int32_t index);
};

// Option bits of searching, replacing and comparing.
struct TStringFlags
{
    enum : int
    {
        CaseInsensitive = 1, // ASCII letters only
        All = 2,             // every occurrence (Replace)
        Backward = 4,
        After = 8,     // report the position just after the match
        Anchored = 16, // test the start position only
    };

    constexpr TStringFlags(int bits = 0) : bits(bits) {}
    constexpr TStringFlags(int caseInsensitive, int all, int backward, int after, int anchored)
        : bits(caseInsensitive | all | backward | after | anchored)
    {
    }

    int bits;
};

// The engine's string: UTF-8 text in a shared, reference-counted, copy-on-write record, indexed
// by characters (code points). A null record is the empty string; every operation accepts it.
//
// A TString object belongs to one thread at a time (a constant read by several threads is copied
// first); its record may be shared by copies on other threads. Writers copy a shared record first.
// Readers that move the position cache copy a shared record first unless the calling thread
// created it.
class TString
{
public:
    // As a search start: the first character forward, the last one backward.
    static constexpr int DefaultPos = -100000000;

    // Locale collation of two NUL-terminated UTF-8 texts, ordered like strcmp.
    using TCollateFunction = int (*)(const char* a, const char* b);

    TString() noexcept : m_buffer(nullptr) {}
    TString(const char* text);
    explicit TString(char32_t codePoint);  // null when the code point cannot be encoded
    TString(const char* text, int length); // at most length bytes, stopping at a NUL
    TString(const TString& other) noexcept : m_buffer(other.m_buffer)
    {
        if (m_buffer)
            m_buffer->references.fetch_add(1, std::memory_order_relaxed);
    }
    TString(TString&& other) noexcept : m_buffer(other.m_buffer) { other.m_buffer = nullptr; }
    ~TString();

    TString& operator=(const TString& other) noexcept;
    TString& operator=(TString&& other) noexcept;
    TString& operator=(const char* text);
    void Assign(const char* text, int length);

    const char* c_str() const { return m_buffer ? m_buffer->text : ""; }
    int Length() const;
    int ByteLength() const;
    bool IsEmpty() const { return !m_buffer || m_buffer->text[0] == '\0'; }
    bool NotEmpty() const { return !IsEmpty(); }
    bool IsAscii() const;
    char32_t CharAt(int index) const;

    // Building and editing; positions and counts are in characters.
    TString operator+(const TString& other) const;
    TString operator+(char32_t codePoint) const;
    TString& operator+=(const TString& other);
    void AppendChar(char32_t codePoint);
    void Append(const char* text, int length);
    void Insert(int pos, const TString& text);
    void Erase(int pos, int count);
    void Replace(const TString& search, const TString& replacement, TStringFlags flags, int pos = DefaultPos);
    TString Substr(int pos, int count = -1) const;
    void ToLower();
    void Reserve(int capacity);

    // Searching: a character index, or -1.
    int Find(const TString& needle, TStringFlags flags = 0, int pos = DefaultPos) const;
    int FindChar(char32_t codePoint, TStringFlags flags = 0, int pos = DefaultPos) const;
    int FindOneOf(const TString& set, int pos = DefaultPos) const;

    // Numbers parsed from a character position.
    int ToInt(int pos = 0) const;
    unsigned long ToULong(int pos = 0, int base = 10) const;
    float ToFloat(int pos = 0) const;

    static TString Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static TString VPrintf(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

    // Typed formatting: this string is the format and the value its one argument, used by every
    // conversion and converted by its own type. Several arguments go through
    // TStringFormatter::Format; a chain of % formats the result of the previous step again.
    TString operator%(const TString& value) const;
    TString operator%(const char* value) const;
    TString operator%(int value) const;
    TString operator%(unsigned value) const;
    TString operator%(long value) const;
    TString operator%(unsigned long value) const;
    TString operator%(bool value) const;
    TString operator%(double value) const;
    TString operator%(const void* value) const;

    // Three-way comparison: negative, zero or positive. Flag CaseInsensitive selects the
    // case-insensitive comparison.
    int Compare(const TString& other, TStringFlags flags = 0) const;
    static int CollateText(const char* a, const char* b, bool caseInsensitive);
    // Installs the locale collation used by every comparison from then on, whatever the flags
    // (null: back to the built-in byte order). The main entry installs the plug-in's collation.
    static void SetCollateFunction(TCollateFunction collate);

    bool operator==(const TString& other) const; // same bytes
    bool operator==(const char* text) const;
    bool operator<(const TString& other) const { return Compare(other) < 0; }

    int NormalizePos(int pos) const;
    int SearchStart(int pos, TStringFlags flags) const;

    static char32_t ToLowerAscii(char32_t codePoint);
    static bool IsDigitAscii(char32_t codePoint);

private:
    explicit TString(TStringBuffer* buffer) noexcept : m_buffer(buffer) {}

    void Release() noexcept;
    // Moves the text into a new private record of at least this capacity.
    void Reallocate(uint32_t capacity) const;
    // Writer rule: makes the record private and able to hold `needed` bytes, NUL included.
    void PrepareWrite(int64_t needed);
    // Reader rule: a thread that did not create a shared record copies it before moving the cache.
    void PrepareCacheRead() const;
    const char* TextAt(int index) const;

    // Mutable: readers may swap a shared record for a private copy before moving its cache.
    mutable TStringBuffer* m_buffer;
};

} // namespace HV50
