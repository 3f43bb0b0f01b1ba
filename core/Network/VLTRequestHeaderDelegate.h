#pragma once

#include <velotra/VelotraExport.h>

#include <velotra/core/Network/VLTHttpClient.h>

namespace velotra {

/// A supplier of extra headers for every call of a VLTRequest (the analytics
/// upload client's "x-api-key"). Asked on the calling thread each time a call
/// is built.
class VELOTRA_EXPORT VLTRequestHeaderDelegate {
public:
    virtual ~VLTRequestHeaderDelegate() = default;

    /// `getHeader`: header names to values.
    virtual VLTHttpHeaders getHeader() = 0;
};

}  // namespace velotra
