// A small catalogue built in code (one base set, one locked set of two elements of the currency under
// test) and a world with the game manager, a scene's stage managers and the suit manager.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/data/PreferenceStore.h"
#include "game/core/GameManager.h"
#include "game/suits/SuitLibrary.h"
#include "game/suits/SuitManager.h"
#include "game/suits/SuitSet.h"
#include "game/suits/SuitSetting.h"
#include "game/suits/SuitsTypes.h"
#include "tests/game/StageFixture.h"

namespace g = Skyrail::Gameplay;
using engine::PreferenceStore;

struct Catalogue {
  std::vector<std::unique_ptr<g::SuitSetting>> elements;
  std::unique_ptr<g::SuitSet> base = std::make_unique<g::SuitSet>();
  std::unique_ptr<g::SuitSet> locked = std::make_unique<g::SuitSet>();
  g::SuitLibrary library;

  g::SuitSetting& Element(g::SuitSet& set, g::SuitSlot slot, const std::string& guid, g::Currency c, int price) {
    elements.push_back(std::make_unique<g::SuitSetting>());
    g::SuitSetting& e = *elements.back();
    e.SetGuid(guid);
    e.SetCurrency(c);
    e.SetPrice(price);
    set.SuitElements()[slot] = &e;
    return e;
  }
  // The locked set's two elements are of currency c with these prices.
  Catalogue(g::Currency c, int headPrice, int chestPrice) {
    base->SetGuid("base");
    Element(*base, g::SuitSlot::Head, "base-head", g::Currency::Base, 0);
    Element(*base, g::SuitSlot::Chest, "base-chest", g::Currency::Base, 0);
    locked->SetGuid("red");
    Element(*locked, g::SuitSlot::Head, "red-head", c, headPrice);
    Element(*locked, g::SuitSlot::Chest, "red-chest", c, chestPrice);
    library.SuitSets()[g::Currency::Base] = {base.get()};
    library.SuitSets()[c] = {locked.get()};
  }
  g::SuitSetting& Red(g::SuitSlot slot) { return *locked->SuitElements()[slot]; }
};

struct SuitsTest : ::testing::Test {
  StageFixture stage;
  engine::SceneObject& managerObject = stage.world.CreateObject("SuitManager");
  g::SuitManager& manager = managerObject.AddComponent<g::SuitManager>();
  std::vector<std::string> changes;  // the worn suit's head guid at each onSuitChange

  SuitsTest() {
    RegisterSuitsTypes();
    PreferenceStore::SetPath(::testing::TempDir() + "/suits-prefs.json");
    PreferenceStore::DeleteAll();
    stage.game.suitManager.Reset(&manager);
  }
  void Use(Catalogue& c) {
    manager.suitLibrary.Reset(&c.library);
    c.library.onSuitChange.AddListener([this](const g::SuitMap& suit) {
      auto head = suit.find(g::SuitSlot::Head);
      changes.push_back(head != suit.end() && head->second ? head->second->Guid() : "");
    });
  }
  static std::string Pref(const std::string& key) { return PreferenceStore::GetString(key, "<none>"); }
};
