// Plain event types with one or two arguments, for components that declare their own events.
#pragma once

#include "engine/core/Event.h"

template <class T, class V = void>
class TemplateEvent : public engine::Event<T, V> {
 public:
  using engine::Event<T, V>::Event;
};

template <class T>
class TemplateEvent<T, void> : public engine::Event<T> {
 public:
  using engine::Event<T>::Event;
};
