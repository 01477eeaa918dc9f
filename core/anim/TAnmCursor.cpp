/*
 * Decodes fields one after another from a single buffer; every read advances the same position,
 * which never passes the end. Callers must therefore read fields in file order.
 */
#include "core/anim/TAnmCursor.h"

#include <algorithm>
#include <cstring>

namespace HV50
{

std::int32_t TAnmCursor::ReadInt()
{
    std::uint32_t value = 0;
    // Missing high bytes stay 0: if only the byte 5 is left, the result is 5.
    for (int i = 0; i < 4 && m_position < m_bytes.size(); ++i)
        value |= static_cast<std::uint32_t>(m_bytes[m_position++]) << (8 * i);
    return static_cast<std::int32_t>(value);
}

float TAnmCursor::ReadFloat()
{
    const std::int32_t bits = ReadInt();
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool TAnmCursor::ReadTag(const char* tag)
{
    if (Left() < 4)
    {
        m_position = m_bytes.size();
        return false;
    }
    const bool same = std::memcmp(m_bytes.data() + m_position, tag, 4) == 0;
    m_position += 4;
    return same;
}

bool TAnmCursor::ReadString(TString& text)
{
    const std::int32_t length = ReadInt();
    text = TString();
    if (length <= 0)
        return true;
    // The length is known to be positive here, so the cast cannot turn a negative value into a
    // huge size.
    if (static_cast<std::size_t>(length) > Left())
        return false;
    text.Assign(reinterpret_cast<const char*>(m_bytes.data() + m_position), length);
    m_position += static_cast<std::size_t>(length);
    return true;
}

} // namespace HV50
