// Interface tweens: anchored position (whole or one axis), colours, fill and group alpha, each
// bound to its component.
#include <gtest/gtest.h>

#include "TweenFixture.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace engine;
using engine::test::TweenTest;

namespace {

TEST_F(TweenTest, InterfaceValuesAtHalfTimeAndAtTheEnd) {
  SceneObject& banner = world.CreateObject("banner");
  auto& rect = banner.AddComponent<RectTransform>();
  auto& image = banner.AddComponent<Image>();
  auto& group = banner.AddComponent<CanvasGroup>();
  rect.SetAnchoredPosition({2000, 40});
  image.SetFillAmount(1);
  image.SetColor(Color(1, 1, 1, 1));

  Tween::AnchorPosX(rect, 100, 1.0f).SetEase(Ease::Linear);
  // The y axis is tweened at the same time by another tween and both hold.
  Tween::AnchorPosY(rect, 0, 1.0f).SetEase(Ease::Linear);
  Tween::FillAmount(image, 0, 1.0f).SetEase(Ease::Linear);
  Tween::GraphicColor(image, Color(0, 0, 1, 1), 1.0f).SetEase(Ease::Linear);
  Tween::Fade(group, 0, 1.0f).SetEase(Ease::Linear);
  Run(0.5f);
  EXPECT_NEAR(rect.AnchoredPosition().x, 1050, 0.5f);
  EXPECT_NEAR(rect.AnchoredPosition().y, 20, 0.1f);
  EXPECT_NEAR(image.FillAmount(), 0.5f, 1e-3f);
  EXPECT_NEAR(image.Color().r, 0.5f, 1e-3f);
  EXPECT_NEAR(group.Alpha(), 0.5f, 1e-3f);
  Run(0.6f);
  EXPECT_EQ(rect.AnchoredPosition(), Vector2(100, 0));
  EXPECT_EQ(image.FillAmount(), 0.0f);
  EXPECT_EQ(image.Color(), Color(0, 0, 1, 1));
  EXPECT_EQ(group.Alpha(), 0.0f);

  Tween::AnchorPos(rect, {0, 0}, 1.0f);
  Tween::GraphicFade(image, 0.25f, 0.5f).SetEase(Ease::Linear);
  Run(0.25f);
  EXPECT_NEAR(image.Color().a, 0.625f, 1e-3f);
  EXPECT_EQ(image.Color().b, 1.0f);  // fading leaves the colour alone
  // The component goes: its tweens die without touching it.
  Destroy(image);
  Run(0.5f);
  EXPECT_EQ(tweens.ActiveCount(), 1);  // the anchored move, bound to the rect, runs on
  Run(0.5f);
  EXPECT_EQ(rect.AnchoredPosition(), Vector2(0, 0));
}

}  // namespace
