/*
 * Copies what WebKit reports about a navigation decision into plain values that the navigation
 * policies can read.
 */
#include "host/linux/native/WebKitNavigation.h"

namespace Velmora::Host::Linux {

WebKitNavigation WebKitNavigation::Of(WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type) {
    // The cast holds only for navigation and new-window decisions; a response decision is a
    // different WebKit class and carries no navigation action.
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    WebKitNavigation navigation;
    // A std::string must not be built from a null pointer, so a missing address becomes an empty
    // one.
    navigation.Uri = uri != nullptr ? uri : "";
    navigation.Target = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION
                            ? NavigationTarget::NewWindow
                            : NavigationTarget::CurrentView;
    navigation.Cause.UserGesture = webkit_navigation_action_is_user_gesture(action) != FALSE;
    navigation.Cause.LinkClick =
        webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    navigation.Cause.Redirect = webkit_navigation_action_is_redirect(action) != FALSE;
    return navigation;
}

}  // namespace Velmora::Host::Linux
