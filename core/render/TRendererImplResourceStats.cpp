// TRendererImpl: the device resource manager's texture statistics, on request.

#include "compat/D3DDevice.h"
#include "compat/D3DQuery.h"
#include "compat/DeviceFramework.h"
#include "core/base/Log.h"
#include "core/base/ReportDxError.h"
#include "core/base/TStringFormatter.h"
#include "core/render/TRendererImpl.h"

namespace HV50
{

namespace
{

constexpr const char* SourceName = "rendererimpl";

} // namespace

// Turning the statistics on again while a query exists keeps that query, so repeated calls do not
// leak.
void TRendererImpl::EnableResourceStats(bool on)
{
    if (!on)
    {
        ReleaseResourceQuery();
        return;
    }
    if (m_resourceQuery == nullptr)
    {
        if (D3DDevice* device = DeviceFramework::Instance().GetDevice())
        {
            const D3DResult result = device->CreateQuery(D3DQUERYTYPE_RESOURCEMANAGER, &m_resourceQuery);
            if (D3DFailed(result))
            {
                ReportDxError(result, SourceName, __LINE__);
                // Null is the sign for "no query" that the check below, ReportResourceStats and
                // ReleaseResourceQuery all rely on.
                m_resourceQuery = nullptr;
            }
        }
    }
    // Reached without a device as well as after a failed creation.
    if (m_resourceQuery == nullptr)
        Log("Error creating D3DQUERYTYPE_RESOURCEMANAGER query: This requires that you're running the debug "
            "DX "
            "libs.");
}

// Issues the query, waits for its answer and logs it. Does nothing unless EnableResourceStats has
// created the query.
void TRendererImpl::ReportResourceStats()
{
    if (m_resourceQuery == nullptr)
        return;
    m_resourceQuery->Issue(D3DISSUE_END);
    D3DDevInfoResourceManager info{};
    D3DResult result = D3D_S_FALSE;
    // S_FALSE means the answer is not ready, so the loop spins and the calling thread stalls until
    // it is. The flush flag pushes the queued commands to the device; without it the query might
    // never finish. An error code ends the loop as well and is handled below.
    while ((result = m_resourceQuery->GetData(&info, sizeof info, D3DGETDATA_FLUSH)) == D3D_S_FALSE)
    {
    }
    if (D3DFailed(result))
    {
        ReportDxError(result, SourceName, __LINE__);
        return;
    }
    // The statistics come as one entry per resource type; this picks plain textures, so cube maps,
    // volumes and buffers are not in the figures.
    const D3DResourceStats& textures = info.stats[D3DRTYPE_TEXTURE];
    // The order must match the format string below, seven values for the frame and then four
    // persistent ones. The first is text for %9s, the others are numbers for %9d.
    const TFormatArg args[] = {textures.thrashing ? "true" : "false",
                               textures.approxBytesDownloaded,
                               textures.numEvicts,
                               textures.numVidCreates,
                               textures.lastPriority,
                               textures.numUsed,
                               textures.numUsedInVidMem,
                               textures.workingSet,
                               textures.workingSetBytes,
                               textures.totalManaged,
                               textures.totalBytes};
    // The 11 at the end is the length of args; a line added to the text needs an entry there and a
    // higher count.
    Log(TStringFormatter::FormatArgs("This frame:\n"
                                     "Thrashing                           %9s\n"
                                     "Approx bytes downloaded by DX       %9d\n"
                                     "Number of objects evicted           %9d\n"
                                     "Number of objects created in VRAM   %9d\n"
                                     "Priority of last object evicted     %9d\n"
                                     "Number of objects on device         %9d\n"
                                     "Number of objects on device in VRAM %9d\n"
                                     "Persistent data:\n"
                                     "Number of objects in video memory   %9d\n"
                                     "Number of bytes in video memory     %9d\n"
                                     "Total managed objects               %9d\n"
                                     "Total bytes of managed objects      %9d\n",
                                     args, 11));
}

// Can be called with or without a query, and repeatedly, because the pointer is cleared after the
// release. Both switching off and device loss come through here.
void TRendererImpl::ReleaseResourceQuery()
{
    if (m_resourceQuery != nullptr)
        m_resourceQuery->Release();
    m_resourceQuery = nullptr;
}

} // namespace HV50
