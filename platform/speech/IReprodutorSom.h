#pragma once
// Plays sound files one after the other, in the background.
//
// Tocar returns at once: the till never waits for a voice. A new Tocar replaces
// whatever is still playing (the cashier moved on to the next item). A file that
// cannot be played is skipped; a machine without an audio output plays nothing
// and reports nothing.
#include <memory>
#include <string>
#include <vector>

class IReprodutorSom {
  public:
    virtual ~IReprodutorSom() = default;
    virtual void Tocar(const std::vector<std::string>& arquivos) = 0;
    virtual void Parar() = 0;
};
using IReprodutorSomPtr = std::shared_ptr<IReprodutorSom>;
