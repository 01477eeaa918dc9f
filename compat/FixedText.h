#pragma once

#include <cstddef>

namespace HV50
{

// A line built in a fixed buffer, for code that may neither allocate nor take a lock (a thread
// ending the process while another holds the heap's or the log's lock): no printf, whose
// formatting may do both. Text past the capacity is cut off; the text always ends with a zero.
template <std::size_t Capacity>
class FixedText
{
public:
    FixedText& Append(const char* text, std::size_t length)
    {
        for (std::size_t i = 0; i < length && text[i] != '\0' && m_size + 1 < Capacity; ++i)
            m_text[m_size++] = text[i];
        m_text[m_size] = '\0';
        return *this;
    }

    FixedText& Append(const char* text) { return Append(text, Capacity); }

    // The decimal digits of the number, padded on the left with the filler to at least width.
    FixedText& AppendNumber(long long number, int width = 0, char filler = '0')
    {
        char digits[24];
        int count = 0;
        unsigned long long rest = number < 0 ? 0ULL - static_cast<unsigned long long>(number) : number;
        do
        {
            digits[count++] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        if (number < 0)
            Append("-");
        for (int pad = count; pad < width; ++pad)
            Append(&filler, 1);
        while (count > 0)
            Append(&digits[--count], 1);
        return *this;
    }

    const char* Text() const { return m_text; }
    std::size_t Size() const { return m_size; }

private:
    char m_text[Capacity] = {};
    std::size_t m_size = 0;
};

} // namespace HV50
