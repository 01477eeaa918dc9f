#pragma once

namespace HV50
{

class TWindow;

// A visitor over the children of one window; visits recurse through TWindow::VisitChildren.
class TWindowSpider
{
public:
    virtual ~TWindowSpider() = default;
    // False stops the walk.
    virtual bool Visit(TWindow* window) = 0;
};

} // namespace HV50
