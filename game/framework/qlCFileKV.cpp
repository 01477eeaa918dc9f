/*
 * Forwards file calls to the engine file held by value, screening the arguments of a read first.
 */
#include "game/framework/qlCFileKV.h"

namespace HV50
{

bool qlCFileKV::Open(const TString& name, int mode)
{
    return m_file.Open(name, mode);
}

int qlCFileKV::GetLength()
{
    return m_file.GetLength();
}

int qlCFileKV::Read(void* buffer, int count)
{
    // A negative count must stop here: cast to size_t it would become a huge length.
    if (!buffer || count <= 0)
    {
        return 0;
    }
    return static_cast<int>(m_file.Read(buffer, static_cast<size_t>(count)));
}

} // namespace HV50
