/*
 * Holds a world's top-level tweens in one list and moves them on once a frame. Step picks the
 * tweens that are due, Advance spends their delay and renders them, and Finish runs when one
 * reaches its end. Callbacks may add, kill or detach tweens in the middle of this, so Kill only
 * marks a node and Detach leaves an empty slot. The outermost Busy guard then calls Compact, which
 * closes the gaps and frees the marked nodes. Outside that pass, each node's slot must equal its
 * index in the list.
 */
#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Check.h"
#include "engine/core/FrameStats.h"

namespace engine {

TweenSystem::TweenSystem(World& world) : world_(world) {}

TweenSystem::~TweenSystem() {
  ++busy_;  // callbacks of dying nodes must not re-enter the list being freed
  nodes_.clear();
}

TweenSystem* TweenSystem::Of(const World& world) { return world.FindSystem<TweenSystem>(); }

// Never another world's: its frames would drive tweens of objects it does not own.
TweenSystem* TweenSystem::Current() {
  World* world = World::Current();
  return world ? Of(*world) : nullptr;
}

TweenSystem::Busy::~Busy() {
  // Guards nest when a callback calls back in; only the last one out may compact, since outer
  // loops still rely on their indices.
  if (--system.busy_ == 0 && system.dirty_) system.Compact();
}

TweenNode& TweenSystem::Add(std::unique_ptr<TweenNode> node) {
  node->system = this;
  // Step compares this with its frame number and leaves the tween alone for the rest of the frame.
  node->createdFrame = world_.GetTime().frameCount;
  node->slot = nodes_.size();
  nodes_.push_back(std::move(node));
  return *nodes_.back();
}

std::unique_ptr<TweenNode> TweenSystem::Detach(TweenNode& node) {
  if (!SKYRAIL_CHECK(node.system == this && !node.parent && !node.killed && node.slot < nodes_.size() &&
                         nodes_[node.slot].get() == &node,
                     "only a live top-level tween can join a sequence"))
    return nullptr;
  if (!SKYRAIL_CHECK(!node.started && node.position == 0, "a tween joins a sequence before it has run"))
    return nullptr;
  // An endless tween has an infinite length, so nothing could be placed after it on a timeline.
  if (!SKYRAIL_CHECK(node.loops >= 0, "a tween in a sequence needs a finite loop count")) return nullptr;
  auto out = std::move(nodes_[node.slot]);
  dirty_ = true;
  if (busy_ == 0) Compact();
  return out;
}

void TweenSystem::Compact() {
  // Cleared first, so that a kill made while the dead nodes are freed below sets it again for the
  // next guard.
  dirty_ = false;
  // Free the killed nodes only after they left the list, so their handles are dead when callbacks run.
  std::vector<std::unique_ptr<TweenNode>> dead;
  size_t out = 0;
  for (size_t i = 0; i < nodes_.size(); ++i) {
    if (!nodes_[i]) continue;
    if (nodes_[i]->killed) {
      dead.push_back(std::move(nodes_[i]));
      continue;
    }
    nodes_[i]->slot = out;
    if (out != i) nodes_[out] = std::move(nodes_[i]);
    ++out;
  }
  nodes_.resize(out);
  // Freeing a node destroys its captured functions, which may call back in; the raised count stops
  // a nested Compact.
  ++busy_;
  dead.clear();
  --busy_;
}

void TweenSystem::Kill(TweenNode& node, bool complete) {
  if (node.killed || node.parent) return;
  Busy busy(*this);
  if (complete) Complete(node);
  // Completing may already have killed the node through autoKill or a callback.
  if (node.killed) return;
  node.killed = true;
  node.playing = false;
  dirty_ = true;
}

void TweenSystem::Finish(TweenNode& node) {
  node.completed = true;
  node.playing = false;
  if (node.onComplete) {
    // Calls a copy, so a handler that replaces onComplete does not destroy the function it is
    // running in.
    auto call = node.onComplete;
    call();
  }
  // A completion handler may have restarted or killed the tween.
  if (node.autoKill && node.completed && !node.playing && !node.killed) Kill(node);
}

void TweenSystem::Complete(TweenNode& node) {
  if (node.killed || node.parent) return;
  Busy busy(*this);
  double end = node.FullDuration();
  if (std::isinf(end)) {
    // An endless tween completes at the end of the loop it is in.
    end = node.duration > 0 ? (std::floor(node.position / node.duration) + 1) * node.duration : 0;
  }
  node.delayElapsed = node.delay;
  node.backwards = false;
  node.position = end;
  node.Render(end, true);
  if (!node.killed) Finish(node);
}

void TweenSystem::Restart(TweenNode& node, bool includeDelay) {
  if (node.killed || node.parent) return;
  Busy busy(*this);
  node.Rewind();
  node.position = 0;
  // Marking the delay as already spent makes Advance skip it.
  node.delayElapsed = includeDelay ? 0.0f : node.delay;
  node.backwards = false;
  node.completed = false;
  node.playing = true;
}

void TweenSystem::Goto(TweenNode& node, double position, bool andPlay) {
  if (node.killed || node.parent) return;
  Busy busy(*this);
  // For an endless tween the upper bound is infinite, so only negative positions are changed.
  // Going to the end does not finish the tween here; if it plays forwards, the next Advance does.
  node.position = std::clamp(position, 0.0, node.FullDuration());
  node.delayElapsed = node.delay;
  node.completed = false;
  node.Render(node.position, false);
  node.playing = andPlay;
}

void TweenSystem::PlayForward(TweenNode& node) {
  if (node.killed || node.parent) return;
  node.backwards = false;
  node.playing = node.position < node.FullDuration();
}

void TweenSystem::PlayBackwards(TweenNode& node) {
  if (node.killed || node.parent) return;
  node.backwards = true;
  // Lets the tween complete again after it has been played back from its end.
  node.completed = false;
  node.playing = node.position > 0;
}

void TweenSystem::Play(TweenNode& node) {
  if (node.killed || node.parent) return;
  node.playing = node.backwards ? node.position > 0 : node.position < node.FullDuration();
}

int TweenSystem::KillTweensOf(const RefTarget& target, bool complete) {
  Busy busy(*this);
  int count = 0;
  const HandleId id = target.Handle();
  // Goes by index and reads the size each time, because completion handlers may add tweens and
  // reallocate the list. New ones bound to the target are killed too.
  for (size_t i = 0; i < nodes_.size(); ++i) {
    TweenNode* n = nodes_[i].get();
    if (!n || n->killed || !(n->link == id)) continue;
    Kill(*n, complete);
    ++count;
  }
  return count;
}

void TweenSystem::KillAll() {
  Busy busy(*this);
  for (auto& n : nodes_)
    if (n) Kill(*n);
}

int TweenSystem::ActiveCount() const {
  int count = 0;
  for (auto& n : nodes_)
    if (n && !n->killed) ++count;
  return count;
}

void TweenSystem::Advance(TweenNode& node, double delta) {
  if (!node.backwards && node.delayElapsed < node.delay) {
    node.delayElapsed += static_cast<float>(delta);
    if (node.delayElapsed < node.delay) return;
    // The time left over after the delay goes to the tween: delay 0.5, elapsed 0.4 and delta 0.25
    // leave 0.15. Playing backwards ignores the delay.
    delta = node.delayElapsed - node.delay;
    node.delayElapsed = node.delay;
  }
  const double full = node.FullDuration();
  if (!node.backwards) {
    node.position = std::min(node.position + delta, full);
    node.Render(node.position, true);
    // Render runs callbacks that may kill, pause or reverse the node, so its state is tested again
    // before finishing.
    if (node.position >= full && !node.killed && node.playing && !node.backwards) Finish(node);
  } else {
    node.position = std::max(node.position - delta, 0.0);
    node.Render(node.position, true);
    // Back at the start it waits there, alive, to be played again.
    if (node.position <= 0 && node.backwards) node.playing = false;
  }
}

void TweenSystem::Step(float deltaTime, float unscaledDeltaTime, int64_t frame) {
  Busy busy(*this);
  // Tweens made by callbacks during the step wait for the next one.
  const size_t count = nodes_.size();
  for (size_t i = 0; i < count; ++i) {
    TweenNode* n = nodes_[i].get();
    if (!n || n->killed) continue;
    // Tested before the playing flag, so paused tweens of dead objects are removed as well.
    if (n->LinkDead()) {
      Kill(*n);
      continue;
    }
    if (!n->playing || n->createdFrame == frame) continue;
    Advance(*n, n->unscaled ? unscaledDeltaTime : deltaTime);
  }
}

void TweenSystem::OnAfterFrame() {
  frame_stats::Scope scope(frame_stats::kAnimation);
  const TimeState& t = world_.GetTime();
  Step(t.deltaTime, t.unscaledDeltaTime, t.frameCount);
}

}  // namespace engine
