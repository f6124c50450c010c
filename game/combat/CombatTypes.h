// Registration of the combat types (and the hero's health).
#pragma once

void RegisterCombatTypes();
