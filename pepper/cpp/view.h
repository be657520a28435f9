// view.h -- pp::Rect and pp::View: where an embedding element is drawn.
#ifndef TOVIK_PEPPER_CPP_VIEW_H_
#define TOVIK_PEPPER_CPP_VIEW_H_

#include "pepper/c/pp_types.h"

namespace pp {

// Rect is a position and a size in page pixels; the default is empty at 0,0.
class Rect {
 public:
  Rect() : rect_{{0, 0}, {0, 0}} {}
  explicit Rect(const PP_Rect& rect) : rect_(rect) {}
  int32_t x() const { return rect_.point.x; }
  int32_t y() const { return rect_.point.y; }
  int32_t width() const { return rect_.size.width; }
  int32_t height() const { return rect_.size.height; }
  const PP_Rect& pp_rect() const { return rect_; }

 private:
  PP_Rect rect_;
};

// View describes an element's geometry as the host hands it over. The host
// keeps the view resource alive for the call it is passed to. No view
// interface is bound, so the rectangles read as empty.
class View {
 public:
  explicit View(PP_Resource resource) : resource_(resource) {}
  PP_Resource pp_resource() const { return resource_; }
  Rect GetRect() const { return Rect(); }
  Rect GetClipRect() const { return Rect(); }

 private:
  PP_Resource resource_;
};

}  // namespace pp

#endif  // TOVIK_PEPPER_CPP_VIEW_H_
