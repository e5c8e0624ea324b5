# SPDX-License-Identifier: MIT
# The tools that tests need beyond the build's own packages and GoogleTest. A test whose tools are not all
# found is left out, and configuring says which and why; with LISTFILL_REQUIRE_TEST_TOOLS (scripts/test.sh
# sets it, having installed them all) a missing tool is an error instead, so that no run meant to run
# everything skips a test quietly.
option(LISTFILL_REQUIRE_TEST_TOOLS "Fail to configure when a tool of a test is missing, instead of leaving it out" OFF)
# What tests/window/session.py starts a test's session with.
find_program(XVFB Xvfb)
find_program(XAUTH xauth)
find_program(DBUS_DAEMON dbus-daemon)
find_program(AT_SPI_BUS_LAUNCHER at-spi-bus-launcher PATHS /usr/libexec /usr/lib/at-spi2-core)
# The compositors and their clients, the screen reader and its voice.
find_program(WESTON weston)
foreach(tool sway swaymsg wtype grim wl-copy orca pulseaudio speech-dispatcher)
    string(TOUPPER ${tool} variable)
    string(MAKE_C_IDENTIFIER ${variable} variable)
    find_program(${variable} ${tool})
endforeach()
# The gothic face that stands in for the window's font, and DejaVu Sans, which the cost label is also drawn in.
find_file(GOTHIC_FONT ipagp.ttf PATHS /usr/share/fonts PATH_SUFFIXES opentype/ipafont-gothic truetype/ipafont-gothic)
find_file(DEJAVU_FONT DejaVuSans.ttf PATHS /usr/share/fonts PATH_SUFFIXES truetype/dejavu)
# Qt's private headers, through which two tests reach the toolkit as a session manager and a screen reader
# do. Where they are, a source that includes one is compiled, as Qt versions tell their folder differently;
# where they or what their target links are missing, that compile cannot even be set up.
find_path(GUI_PRIVATE_DIR qpa/qplatformintegration.h
          PATHS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_HEADERS}/QtGui/${Qt6Gui_VERSION}/QtGui NO_DEFAULT_PATH)
set(gui_private_usable ${GUI_PRIVATE_DIR})
get_target_property(gui_private_links Qt6::GuiPrivate INTERFACE_LINK_LIBRARIES)
foreach(link IN LISTS gui_private_links)
    if(NOT TARGET ${link})
        set(gui_private_usable FALSE)
    endif()
endforeach()
set(GUI_PRIVATE_HEADERS FALSE)
if(gui_private_usable)
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_LIBRARIES Qt6::GuiPrivate)
    set(CMAKE_REQUIRED_QUIET ON)
    check_cxx_source_compiles("#include <qpa/qplatformintegration.h>\nint main() { return 0; }" GUI_PRIVATE_COMPILES)
    set(GUI_PRIVATE_HEADERS ${GUI_PRIVATE_COMPILES})
    unset(CMAKE_REQUIRED_LIBRARIES)
    unset(CMAKE_REQUIRED_QUIET)
endif()
# Qt's GTK platform theme, which the focus tests' dark palette comes through.
find_file(GTK_THEME_PLUGIN libqgtk3.so PATHS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}/platformthemes NO_DEFAULT_PATH)
# The window tests need the X and AT-SPI bindings that scripts/deps.sh installs for the system's own
# interpreter, so it is looked for in the system's folders: one that a version manager puts first on
# PATH lacks them. -DPython3_EXECUTABLE=... chooses another.
set(CMAKE_FIND_USE_SYSTEM_ENVIRONMENT_PATH OFF)
find_package(Python3 COMPONENTS Interpreter)
unset(CMAKE_FIND_USE_SYSTEM_ENVIRONMENT_PATH)
set(PYTHON3 ${Python3_Interpreter_FOUND})
set(PYTHON3_XLIB_ATSPI FALSE)
if(PYTHON3)
    execute_process(COMMAND ${Python3_EXECUTABLE} -c
                            "import Xlib, gi; gi.require_version('Atspi', '2.0'); from gi.repository import Atspi"
                    RESULT_VARIABLE bindings OUTPUT_QUIET ERROR_QUIET)
    if(bindings EQUAL 0)
        set(PYTHON3_XLIB_ATSPI TRUE)
    endif()
endif()
# A small X session manager on libSM and libICE, which the session test drives.
find_library(SM_LIBRARY SM)
find_library(ICE_LIBRARY ICE)
# Every tracked C++ file formatted as .clang-format says, by the one version that both releases ship; the
# variable is named for it, so that a build that cached another version's looks again.
find_program(CLANG_FORMAT_19 NAMES clang-format-19)
# clang-tidy's checks of .clang-tidy, in the one version that Debian 12 and 13 both ship.
find_program(CLANG_TIDY NAMES clang-tidy-19)
find_program(RUN_CLANG_TIDY NAMES run-clang-tidy-19)
# The checks of the installed files and of the Debian packages.
foreach(tool desktop-file-validate appstreamcli man file dpkg-buildpackage lintian)
    string(TOUPPER ${tool} variable)
    string(MAKE_C_IDENTIFIER ${variable} variable)
    find_program(${variable} ${tool})
endforeach()

# listfill_has_tools(<result> <test> <tool>...): <result> is true when every tool (a variable set above) was
# found; otherwise the test is written down as left out, with the tools it lacks.
function(listfill_has_tools result test)
    set(missing)
    foreach(tool IN LISTS ARGN)
        if(NOT ${tool})
            list(APPEND missing ${tool})
        endif()
    endforeach()
    set(${result} TRUE PARENT_SCOPE)
    if(missing)
        list(JOIN missing " " missing)
        set_property(GLOBAL APPEND PROPERTY LISTFILL_LEFT_OUT "  ${test}: no ${missing}")
        set(${result} FALSE PARENT_SCOPE)
    endif()
endfunction()

# listfill_report_left_out(): says which tests were left out and why; an error under LISTFILL_REQUIRE_TEST_TOOLS.
function(listfill_report_left_out)
    get_property(left_out GLOBAL PROPERTY LISTFILL_LEFT_OUT)
    if(NOT left_out)
        return()
    endif()
    list(JOIN left_out "\n" left_out)
    if(LISTFILL_REQUIRE_TEST_TOOLS)
        message(FATAL_ERROR "Tests whose tools are missing, which LISTFILL_REQUIRE_TEST_TOOLS forbids leaving out:\n${left_out}")
    endif()
    message(STATUS "Tests left out, as their tools were not found (apt-get build-dep ./ installs them):\n${left_out}")
endfunction()
