#include "widgets/anchorLayout.h"

#include <QWidget>
#include <QWidgetItem>
#include <algorithm>
#include <numeric>

#include "core/ui/textRoom.h"

namespace quillet {

namespace {

// The gap a control that grew keeps to what it pushes, when the design's gap was wider, and the
// least room it leaves to an edge of the window it is not locked to.
constexpr int closest = 8;

// What a control needs at least when it is `at`: the room its text takes, else the least size
// its widget asks for.
QSize leastSize(const QWidget& control, QSize at) {
  if (textRoom::showsText(control)) return textRoom::needed(control, at);
  return at.expandedTo(control.minimumSizeHint());
}

// One control along one axis: its designed start and length, the length it needs, whether it
// locks to the low and the high edge, and where it lies across the axis (to know its neighbours).
struct span {
  int start, length, need;
  bool low, high;
  int acrossStart, acrossEnd;
  int end() const { return start + length; }
};

// Places the spans along an axis of `extent` so that each has its need and none meets one that
// came before it in the design; returns the extent grown to hold them. `from` and `to` receive
// each span's new start and end.
int sweep(const std::vector<span>& spans, int extent, std::vector<int>& from,
          std::vector<int>& to) {
  const size_t n = spans.size();
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return std::pair(spans[a].start, spans[a].end()) < std::pair(spans[b].start, spans[b].end());
  });
  from.assign(n, 0);
  to.assign(n, 0);
  // A control pushed by one whose end moves with the window's growth (one locked to the high
  // edge) moves on with it: growing the window cannot make room there, so such a control asks
  // for none (it would ask again after every round).
  std::vector<bool> pushedByDrift(n, false);
  int grow = 0;
  // The growth only rises from one round to the next and settles once no push reaches an edge
  // anew; each round settles at least one more link of the chains of pushes.
  for (size_t round = 0; round <= n + 1; ++round) {
    for (size_t k = 0; k < n; ++k) {
      const span& c = spans[order[k]];
      int start = c.start;
      bool drift = false;
      // A control locked to the high edge only keeps its distance to that edge.
      if (c.high && !c.low) start = std::max(start, c.end() + grow - c.need);
      for (size_t j = 0; j < k; ++j) {
        const span& a = spans[order[j]];
        const bool before = a.end() <= c.start;
        const bool beside = a.acrossStart < c.acrossEnd && c.acrossStart < a.acrossEnd;
        if (!before || !beside) continue;
        const int pushed = to[order[j]] + std::min(c.start - a.end(), closest);
        if (pushed > start) {
          start = pushed;
          drift = a.high;
        }
      }
      int end = start + c.need;
      if (c.high && c.low) end = std::max(end, c.end() + grow);
      from[order[k]] = start;
      to[order[k]] = end;
      pushedByDrift[order[k]] = drift;
    }
    int needed = 0;
    for (size_t i = 0; i < n; ++i) {
      if (pushedByDrift[i]) continue;
      const int margin = extent - spans[i].end();
      needed =
          std::max(needed, to[i] + (spans[i].high ? margin : std::min(margin, closest)) - extent);
    }
    if (needed <= grow) break;
    grow = needed;
  }
  return extent + grow;
}

}  // namespace

anchorLayout::anchorLayout(QWidget* window, QSize designSize)
    : QLayout(window), design(designSize) {
  setContentsMargins(0, 0, 0, 0);
  setSizeConstraint(QLayout::SetNoConstraint);
}

anchorLayout::~anchorLayout() {
  for (entry& e : entries) delete e.item;  // QLayout owns its items by contract
}

void anchorLayout::add(QWidget* control, QRect place, int locks) {
  addChildWidget(control);
  entries.push_back({new QWidgetItem(control), place, design, QSize(0, 0), locks, true, place});
  invalidate();
}

void anchorLayout::setItemGeometry(QWidget* control, QRect place) {
  entry* e = find(control);
  if (!e) return control->setGeometry(place);
  e->place = place.translated(-origin());
  e->reference = presentSize();
  e->shift = QSize(0, 0);
  e->designed = false;
  put(*e, placeOf(*e, e->reference));
}

void anchorLayout::moveBy(QWidget* control, int dx, int dy, int dw, int dh) {
  entry* e = find(control);
  if (!e) return control->setGeometry(control->geometry().adjusted(dx, dy, dx + dw, dy + dh));
  if (e->designed) {
    // From the place the design grew to: a move made now is not grown again, and it changes no
    // other control's place.
    fit();
    e->place = e->grownPlace;
    e->reference = grownDesign;
    e->designed = false;
  }
  e->place.adjust(dx, dy, dx + dw, dy + dh);
  put(*e, placeOf(*e, presentSize()));
}

void anchorLayout::setLocks(QWidget* control, int locks) {
  entry* e = find(control);
  if (!e || e->locks == locks) return;
  fit();
  const QSize now = presentSize();
  e->place = anchoredPlace(*e, now);
  e->reference = now;
  e->shift = QSize(0, 0);
  e->designed = false;
  e->locks = locks;
}

int anchorLayout::locksOf(QWidget* control) const {
  for (const entry& e : entries)
    if (e.item->widget() == control) return e.locks;
  return 0;
}

void anchorLayout::keepPlacesThrough(const std::vector<QWidget*>& controls, QSize newSize) {
  const QSize by = newSize - presentSize();
  for (QWidget* control : controls)
    if (entry* e = find(control)) e->shift += by;
}

QPoint anchorLayout::origin() const {
  return geometry().isValid() ? geometry().topLeft() : QPoint();
}

QSize anchorLayout::presentSize() const {
  if (geometry().isValid()) return geometry().size();
  return sizeHint();
}

anchorLayout::entry* anchorLayout::find(QWidget* control) {
  for (entry& e : entries)
    if (e.item->widget() == control) return &e;
  return nullptr;
}

void anchorLayout::put(const entry& e, QRect where) const {
  // Straight to the widget: QWidgetItem leaves hidden widgets alone (a control shown later must
  // appear at its place) and holds one of fixed size policy to its size hint (the design's size
  // is the control's size).
  where.translate(origin());
  if (QWidget* w = e.item->widget())
    w->setGeometry(where);
  else
    e.item->setGeometry(where);
}

anchorLayout* anchorLayout::of(QWidget* control) {
  if (!control || !control->parentWidget()) return nullptr;
  auto* layout = dynamic_cast<anchorLayout*>(control->parentWidget()->layout());
  if (!layout) return nullptr;
  for (const entry& e : layout->entries)
    if (e.item->widget() == control) return layout;
  return nullptr;
}

QRect anchorLayout::placeFor(QWidget* control, QSize size) const {
  fit();
  for (const entry& e : entries)
    if (e.item->widget() == control) return placeOf(e, size);
  return {};
}

QSize anchorLayout::grown(QSize designed) const {
  fit();
  return designed + (grownDesign - design);
}

void anchorLayout::fit() const {
  if (!stale) return;
  stale = false;
  std::vector<const entry*> grows;
  for (const entry& e : entries) {
    e.grownPlace = e.place;
    if (e.designed && e.item->widget()) grows.push_back(&e);
  }
  std::vector<span> across, down;
  for (const entry* e : grows) {
    const QRect p = e->place;
    const int need = leastSize(*e->item->widget(), p.size()).width();
    across.push_back({p.left(), p.width(), need, bool(e->locks & lockLeft),
                      bool(e->locks & lockRight), p.top(), p.bottom() + 1});
  }
  std::vector<int> left, right, top, bottom;
  const int width = sweep(across, design.width(), left, right);
  for (size_t i = 0; i < grows.size(); ++i) {
    const QRect p = grows[i]->place;
    // Heights are measured at the widths just found: wrapped text takes fewer lines when wider.
    const int need =
        leastSize(*grows[i]->item->widget(), QSize(right[i] - left[i], p.height())).height();
    down.push_back({p.top(), p.height(), need, bool(grows[i]->locks & lockTop),
                    bool(grows[i]->locks & lockBottom), left[i], right[i]});
  }
  const int height = sweep(down, design.height(), top, bottom);
  for (size_t i = 0; i < grows.size(); ++i)
    grows[i]->grownPlace = QRect(left[i], top[i], right[i] - left[i], bottom[i] - top[i]);
  grownDesign = QSize(width, height);
}

QRect anchorLayout::anchoredPlace(const entry& e, QSize size) const {
  const QRect place = e.designed ? e.grownPlace : e.place;
  const QSize reference = (e.designed ? grownDesign : e.reference) + e.shift;
  const int dw = size.width() - reference.width();
  const int dh = size.height() - reference.height();
  int left = place.left(), top = place.top();
  int width = place.width(), height = place.height();
  if (e.locks & lockRight) {
    if (e.locks & lockLeft)
      width += dw;
    else
      left += dw;
  }
  if (e.locks & lockBottom) {
    if (e.locks & lockTop)
      height += dh;
    else
      top += dh;
  }
  return {left, top, width, height};
}

QRect anchorLayout::placeOf(const entry& e, QSize size) const {
  const QRect anchored = anchoredPlace(e, size);
  int left = anchored.left(), top = anchored.top();
  int width = anchored.width(), height = anchored.height();
  // A text that changed since the last fit still shows whole, until the fit that its change
  // brings; a control that stretches with the window is kept usable by the window's least size.
  if (QWidget* w = e.item->widget()) {
    const QSize least = leastSize(*w, QSize(std::max(0, width), std::max(0, height)));
    if (!((e.locks & lockLeft) && (e.locks & lockRight)) && least.width() > width) {
      if ((e.locks & lockRight) && !(e.locks & lockLeft)) left -= least.width() - width;
      width = least.width();
    }
    if (!((e.locks & lockTop) && (e.locks & lockBottom)) && least.height() > height) {
      height = least.height();
    }
  }
  return {left, top, std::max(0, width), std::max(0, height)};
}

void anchorLayout::addItem(QLayoutItem* item) {
  entries.push_back(
      {item, item->geometry(), design, QSize(0, 0), lockLeft | lockTop, true, item->geometry()});
  invalidate();
}

QLayoutItem* anchorLayout::itemAt(int index) const {
  return index >= 0 && index < int(entries.size()) ? entries[size_t(index)].item : nullptr;
}

QLayoutItem* anchorLayout::takeAt(int index) {
  if (index < 0 || index >= int(entries.size())) return nullptr;
  QLayoutItem* item = entries[size_t(index)].item;
  entries.erase(entries.begin() + index);
  invalidate();
  return item;
}

int anchorLayout::count() const { return int(entries.size()); }

QSize anchorLayout::sizeHint() const {
  fit();
  return grownDesign;
}

QSize anchorLayout::minimumSize() const { return {0, 0}; }

void anchorLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  fit();
  for (const entry& e : entries) put(e, placeOf(e, rect.size()));
}

void anchorLayout::invalidate() {
  stale = true;
  QLayout::invalidate();
}

}  // namespace quillet
