#pragma once

#include <velotra/platform/UI/Application.h>
#include <velotra/platform/UI/ViewController.h>

#include <memory>

namespace velotra {

/// `topViewController` (application object, category VLTLauncher): the
/// controller on top of the key window - a tab bar controller moves to its
/// selected controller, a navigation controller to its visible one, any
/// other controller to the one it presents - or null without a key window.
/// A null application means the installed one.
std::shared_ptr<platform::ViewController> topViewController(
    const std::shared_ptr<platform::Application>& application = nullptr);

}  // namespace velotra
