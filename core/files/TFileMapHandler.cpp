/*
 * Mounts one archive by pairing its path with a shared mapping; the path is kept even when mapping
 * fails.
 */
#include "core/files/TFileMapHandler.h"

namespace HV50
{

bool TFileMapHandler::Open(const TString& path)
{
    m_path = path;
    // A new object each time: reopening the shared one would unmap the view under its other
    // holders.
    auto data = std::make_shared<TFileMapData>();
    if (!data->Open(path))
    {
        m_data.reset();
        return false;
    }
    m_data = std::move(data);
    return true;
}

} // namespace HV50
