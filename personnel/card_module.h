// The personnel module's card part: the roster editor and the card designer, reached from the
// roster window's commands.
#pragma once

namespace kelvra {

// Makes the card windows' skinned objects and connects the roster window's commands to them.
void ConstructCardObjects();
// Closes the card windows and destroys their objects.
void DestroyCardObjects();

}  // namespace kelvra
