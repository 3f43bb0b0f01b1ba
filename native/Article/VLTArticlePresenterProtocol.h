#pragma once

namespace velotra {

/// What an article view tells its presenter: the impression tracker counted
/// the view, or a clickable view was tapped. Main thread only.
class VLTArticlePresenterProtocol {
public:
    virtual ~VLTArticlePresenterProtocol() = default;

    virtual void impressed() = 0;
    virtual void clicked() = 0;
};

}  // namespace velotra
