#pragma once

#include <velotra/VelotraNativeExport.h>

#include <memory>

namespace velotra {

class VLTArticle;

/// What an article presenter reports to its view. Every report names the
/// article it is about, so a view that meanwhile shows another article can
/// tell. Called on the main thread; the presenter holds its view weakly.
class VELOTRANATIVE_EXPORT VLTArticleViewProtocol {
public:
    virtual ~VLTArticleViewProtocol() = default;

    virtual void handleImpression(const std::shared_ptr<VLTArticle>& article) = 0;
    virtual void handleClick(const std::shared_ptr<VLTArticle>& article) = 0;
};

}  // namespace velotra
