/*
 * Shows a running frame rate on the Label of its own object. OnCreate finds the label, or removes
 * the object outside debug builds; OnFrame then feeds the window and redraws from fps.
 */
#include "game/rendering/UFPS.h"

#include <cmath>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/ui/Label.h"
#include "game/rendering/FrameRateWindow.h"

void UFPS::Show(engine::Label& label, float fps) {
  label.SetText(std::to_string(static_cast<long long>(std::lround(fps))));
  // Colour follows the unrounded rate: 30.4 reads "30" yet is green, while exactly 30 is yellow.
  label.SetColor(fps > kGreenAbove ? engine::Color(0, 1, 0, 1) : engine::Color(1, 0.92156863f, 0.015686275f, 1));
}

void UFPS::Visit(engine::FieldVisitor& v) {
  v.Field("updateRate", updateRate);
  if (v.IsReading() && !(updateRate >= Rendering::FrameRateWindow::kMinUpdateRate &&
                         updateRate <= Rendering::FrameRateWindow::kMaxUpdateRate)) {
    v.ReportError("updateRate", "must be from 0.1 to 10 measurements a second, not " + std::to_string(updateRate));
    updateRate = 1;
  }
}

void UFPS::OnCreate() {
  if (!engine::Application::IsDebugBuild()) {
    engine::trace::Write("event", "UFPS.Removed", engine::trace::Args().Add("release build"));
    engine::Destroy(Object());
    return;
  }
  txt.Reset(Object().GetComponent<engine::Label>());
}

void UFPS::OnFrame() {
  // The result is ignored because the label is redrawn every frame, between windows from the last
  // fps.
  Rendering::FrameRateWindow::Add(frameCount, dt, fps, updateRate, engine::Time::UnscaledDeltaTime());
  if (engine::Label* label = txt.Get()) Show(*label, fps);
}
