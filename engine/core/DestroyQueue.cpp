/*
 * Drains the queued destroys through callbacks given by the caller. Entries leave the member lists
 * before the callbacks run, so a destroy requested meanwhile can be queued without disturbing a
 * loop. Refs whose target is already gone are skipped.
 */
#include "engine/core/DestroyQueue.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

void DestroyQueue::TakeDue(double now, const std::function<void(SceneObject&)>& destroy) {
  if (delayed_.empty()) return;
  // Destroying waits until erase_if is done, since a callback that adds a delayed destroy would
  // change delayed_ under it. An entry whose time equals now is due.
  std::vector<SceneObject*> due;
  std::erase_if(delayed_, [&](const Delayed& d) {
    if (!d.object) return true;
    if (now < d.at) return false;
    due.push_back(d.object.Get());
    return true;
  });
  for (SceneObject* o : due) destroy(*o);
}

void DestroyQueue::Flush(const std::function<void(std::vector<Component*>&)>& endComponents,
                         const std::function<void(SceneObject&)>& endObject, const std::function<void()>& roundEnd) {
  for (int round = 0; round < kMaxRounds && !Empty(); ++round) {
    auto componentRefs = std::move(components_);
    components_.clear();
    std::vector<Component*> components;
    for (auto& ref : componentRefs)
      if (Component* c = ref.Get()) components.push_back(c);
    if (!components.empty()) endComponents(components);
    // Taken after endComponents, so objects it queued still end in this round, while components it
    // queued wait for the next.
    auto objectRefs = std::move(objects_);
    objects_.clear();
    for (auto& ref : objectRefs)
      if (SceneObject* o = ref.Get()) endObject(*o);
    roundEnd();
  }
  if (!Empty()) LogError(Leftovers());
}

std::string DestroyQueue::Leftovers() const {
  std::string text = "the destroy flush stopped after " + std::to_string(kMaxRounds) +
                     " rounds (OnDestroy handlers keep destroying more); left for the next frame:";
  // With 11 live leftovers, eight are named and the text ends in "and 3 more".
  int named = 0, more = 0;
  auto name = [&](const std::string& what) {
    if (named < 8) {
      text += (named ? ", " : " ") + what;
      ++named;
    } else {
      ++more;
    }
  };
  for (auto& ref : objects_)
    if (ref) name("'" + ref->Name() + "'");
  for (auto& ref : components_)
    if (ref) name("a component of '" + ref->Name() + "'");
  if (more) text += " and " + std::to_string(more) + " more";
  return text;
}

}  // namespace engine
