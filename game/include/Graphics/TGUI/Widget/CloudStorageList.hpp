#pragma once

// The tile list of the player's cloud storage. A stack reserved by a market offer carries a lock; a
// stack not yet available carries a countdown ("time") that runs on a local estimate of the server's
// time and changes once a second, all tiles on the same beat. The estimate advances by the time a clock
// says has passed, not by the frames the list saw: a list covered by another window keeps its time. A selected tile
// shows its name and hides the unsalable mark and the countdown. The selection reads back as a cloud storage, stacks
// unchanged.
//
// The owner's refresh on every new storage from the server: setServerTime, then
// resynchro(easyConvert(storage, serverTime)).

#include "Graphics/TGUI/Widget/ListPictureTextWidget.hpp"
#include "Item/CloudStorage.hpp"

#include <gui/Layout.hpp>

#include <SFML/System/Time.hpp>

#include <functional>
#include <memory>
#include <vector>

class CloudStorageList : public ListPictureTextWidget<CloudStorageStack> {
public:
    using Ptr = std::shared_ptr<CloudStorageList>;

    CloudStorageList(ListExtensionSide alignmentSide, unsigned int nbItemPerExtensionSide,
                     ListSelectionType selectionType, const char* typeName = "CloudStorageList",
                     bool initRenderer = true);
    static Ptr create(ListExtensionSide alignmentSide, unsigned int nbItemPerExtensionSide,
                      ListSelectionType selectionType, const gui::Layout2d& size);

    // One tile per stack in storage order, with a lock or the time left before serverTime reaches it.
    std::vector<Displayed> easyConvert(const CloudStorage& storage, sf::Time serverTime) const;

    // Where the time that passes is read (a steady clock unless given, the scene's clock in a scene).
    using Clock = std::function<sf::Time()>;
    void setClock(Clock clock);

    void setServerTime(sf::Time time);
    // The time last set, advanced by the time the clock says has passed since.
    sf::Time getComputedServerTime() const { return m_serverTimeSet + (m_clock() - m_clockAtSet); }

    CloudStorage getSelectedCloudStorage() const;

    bool updateTime(gui::Duration elapsedTime) override;
    gui::Widget::Ptr clone() const override;

protected:
    bool canKeepSelected(const CloudStorageStack& lhs, const CloudStorageStack& rhs) const override;
    bool isSameAs(const CloudStorageStack& lhs, const CloudStorageStack& rhs) const override;
    void onSelected(Displayed& displayed) override;
    void onUnselected(Displayed& displayed) override;

private:
    Clock m_clock;
    sf::Time m_serverTimeSet;
    sf::Time m_clockAtSet;
    // The clock's reading when the countdowns were last written.
    sf::Time m_lastBeat;
};
