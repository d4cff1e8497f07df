// The event-argument reader: the page's argument object of one event read as every argument
// class a handler can take.
#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "components/ChangeEventArgs.h"
#include "components/EventPayload.h"
#include "components/FocusEventArgs.h"
#include "components/KeyboardEventArgs.h"
#include "components/PointerEventArgs.h"
#include "components/ProgressEventArgs.h"
#include "components/ScrollEventArgs.h"
#include "components/WheelEventArgs.h"

// Parses the input as one JSON document, wraps its top-level object in a payload and has that same
// payload read as nine argument classes in turn. The results are dropped, since there is nothing
// to compare: the check is that no read throws or crashes, as an exception leaving this function
// ends the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace C = Velmora::Components;
    boost::system::error_code error;
    const boost::json::value json =
        boost::json::parse(std::string_view(reinterpret_cast<const char*>(data), size), error);
    // The order matters: get_object() requires that the value holds an object, so arrays, numbers
    // and null stop here.
    if (error || !json.is_object()) return 0;
    const C::EventPayload payload(json.get_object());
    C::ReadEventArgs<C::EventArgs>(payload);
    C::ReadEventArgs<C::MouseEventArgs>(payload);
    C::ReadEventArgs<C::PointerEventArgs>(payload);
    C::ReadEventArgs<C::WheelEventArgs>(payload);
    C::ReadEventArgs<C::KeyboardEventArgs>(payload);
    C::ReadEventArgs<C::ChangeEventArgs>(payload);
    C::ReadEventArgs<C::FocusEventArgs>(payload);
    C::ReadEventArgs<C::ScrollEventArgs>(payload);
    C::ReadEventArgs<C::ProgressEventArgs>(payload);
    return 0;
}
