// Reading the window as a screen reader does, through GTK's accessibility
// objects: found by walking from the frame's object by role and name, as
// an assistive technology finds them, never by asking the widgets.
#pragma once

#include <atk/atk.h>

#include <string>
#include <vector>

class wxWindow;

struct Spoken {
    std::string role;
    std::string name;
    std::string description;
};

// Role name, name and description of `object` (empty texts when unset).
Spoken Read(AtkObject* object);

// Every object of `role` below the accessible object of `top`, in tree order.
std::vector<AtkObject*> FindAll(wxWindow* top, AtkRole role);
// The one object of `role` called `name` below `top`; fails the test and
// returns null when there is none or more than one.
AtkObject* FindNamed(wxWindow* top, AtkRole role, const std::string& name);
// Every value a property of `object` ("accessible-name",
// "accessible-description") is announced with while the listener lives, as
// the accessibility bridge hears them: from the object's notify signal.
class PropertyListener {
public:
    PropertyListener(AtkObject* object, const char* property);
    ~PropertyListener();
    PropertyListener(const PropertyListener&) = delete;
    PropertyListener& operator=(const PropertyListener&) = delete;
    std::vector<std::string> heard;

private:
    AtkObject* object_;
    std::string property_;
    unsigned long id_ = 0;
};

// Gives `window` the keyboard focus and returns the accessible object of the
// widget GTK then reports as focused: what a screen reader speaks.
AtkObject* FocusOn(wxWindow* window);
