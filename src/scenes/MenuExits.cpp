/*
 * Gives the menu its quit button and quit question, and registers a way to close each overlay
 * built so far. Overlays go into one MenuPanels component, most as a pair of functions (is it
 * open, close it), the rest as a bare reference. The list is copied on entry, so an overlay made
 * later gets no entry. Handlers hold Refs and check them when they run, not when they are made.
 */
#include "scenes/MenuExits.h"

#include <algorithm>
#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "scenes/MenuBuilder.h"
#include "view/menu/MenuPanels.h"
#include "view/menu/SampleMainMenu.h"

namespace Morvet {

using platform::GameObject;
using ObjectRef = platform::Ref<GameObject>;

void BuildMenuExits(MenuBuilder& ui, GameObject* canvas, SampleMainMenu& menu, GameObject* settingsSheet) {
  auto* exits = canvas->world().CreateObject("MenuExits")->AddComponent<MenuPanels>();
  platform::Ref<MenuPanels> self(exits);

  // The overlays by drawing order: a higher canvas first, then the order made.
  std::vector<GameObject*> overlays = ui.overlays();
  auto order = [](GameObject* o) {
    const auto* c = o->GetComponentInParent<platform::Canvas>();
    return c ? c->sortingOrder : 0;
  };
  // Ascending: an overlay on a canvas with sortingOrder 10 is added after one on a canvas with 0,
  // and the stable sort keeps equals in the order made.
  std::stable_sort(overlays.begin(), overlays.end(), [&](GameObject* a, GameObject* b) { return order(a) < order(b); });
  for (GameObject* o : overlays) {
    ObjectRef ref(o);
    if (o == settingsSheet) {
      exits->Add(
          [ref] {
            // The sheet's object stays active while hidden, so blocksRaycasts tells whether it is
            // open, not activeSelf.
            const auto* g = ref.Get() ? ref.Get()->GetComponent<platform::CanvasGroup>() : nullptr;
            return g && g->blocksRaycasts;
          },
          [ref] {
            if (auto* g = ref.Get() ? ref.Get()->GetComponent<platform::CanvasGroup>() : nullptr) {
              g->alpha = 0;
              g->interactable = g->blocksRaycasts = false;
            }
          });
    } else if (o == menu.findingMatchPanel.Get()) {
      // Escape cancels the search as its Cancel button does, once it can.
      ObjectRef cancel = menu.findMatchCancelButtonObj;
      exits->Add([ref] { return ref.Get() && ref.Get()->activeSelf(); },
                 [cancel] {
                   // A Cancel button that is still hidden makes this do nothing, so the search
                   // goes on.
                   if (GameObject* c = cancel.Get(); c && c->activeInHierarchy())
                     if (auto* b = c->GetComponent<platform::Button>()) b->Click();
                 });
    } else if (o == menu.loadingPanel.Get() || o == menu.customGameRoomPanel.Get()) {
      // Shown while the connection is in that state: Escape waits with it.
      exits->Add([ref] { return ref.Get() && ref.Get()->activeSelf(); }, [] {});
    } else {
      exits->Add(ref);
    }
  }

  // The quit question, over everything on the menu's canvas.
  GameObject* panel = nullptr;
  // Made after the list was copied, so it has no entry there; the component gets it through
  // quitQuestion instead.
  GameObject* question = ui.Overlay(canvas, "QuitQuestion", {560, 260}, &panel);
  ui.Label(panel, "Question", "menu_quit_question", {0, 45}, {480, 80}, 32);
  ui.Button(panel, "ConfirmQuit", "red", "menu_quit", {-120, -70}, {200, 56}, [self] {
    if (MenuPanels* p = self.Get()) p->Quit();
  });
  ui.Button(panel, "Cancel", "grey", "menu_cancel", {120, -70}, {200, 56}, [q = ObjectRef(question)] {
    if (GameObject* o = q.Get()) o->SetActive(false);
  });
  exits->quitQuestion = question;

  ui.Button(canvas, "QuitGame", "grey", "menu_quit", {100, 44}, {160, 56},
            [self] {
              if (MenuPanels* p = self.Get()) p->AskToQuit();
            },
            {0, 0});
}

}  // namespace Morvet
