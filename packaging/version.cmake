# cmake -DSOURCE_DIR=... -DVERSION=1.0 -DOUT_DIR=... [-DMAINTAINER=...] -P version.cmake
#
# Writes the build's version into OUT_DIR: zk3_version.h (ZK3_VERSION),
# version.txt (for CPack and the tests) and, with MAINTAINER, the package's
# changelog.gz (a native package's name for it). Each file is rewritten only
# when it changes, so an unchanged commit rebuilds nothing.
#
# The version, in Debian's order:
#   VERSION~gitDATE.COUNT.HASH  a commit without the release tag vVERSION behind it
#   VERSION                     the commit tagged vVERSION, or a source tree outside git
#   VERSION+gitDATE.COUNT.HASH  a commit after the tag vVERSION
# DATE is the day of the newest commit up to it (UTC), COUNT the number of
# commits up to it: a descendant has at least the same day and more commits,
# so each later commit sorts higher.

foreach(var SOURCE_DIR VERSION OUT_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "version.cmake needs -D${var}=...")
  endif()
endforeach()

set(full_version "${VERSION}")
set(commit_date "")
set(commit "")

function(git out)
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE err
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
  set(${out}_rc ${rc} PARENT_SCOPE)
  set(${out} "${text}" PARENT_SCOPE)
  set(${out}_err "${err}" PARENT_SCOPE)
endfunction()

if(EXISTS "${SOURCE_DIR}/.git")
  find_program(GIT git)
  if(NOT GIT)
    message(WARNING "git not found: the version is the plain ${VERSION}")
  else()
    set(ENV{TZ} UTC)
    set(ENV{LC_ALL} C)
    git(head rev-parse --short=7 HEAD)
    if(NOT head_rc EQUAL 0)
      message(WARNING "git cannot read ${SOURCE_DIR} (${head_err}): the version is the plain ${VERSION}")
    else()
      set(commit "${head}")
      git(count rev-list --count HEAD)
      # The newest day in the history, not HEAD's own: a commit made on a
      # clock that was behind still sorts after its parents.
      git(days log --format=%cd --date=format-local:%Y%m%d HEAD)
      string(REPLACE "\n" ";" days "${days}")
      list(SORT days)
      list(GET days -1 day)
      git(commit_date log -1 --format=%cd --date=rfc HEAD)
      git(shallow rev-parse --is-shallow-repository)
      if(shallow STREQUAL "true")
        message(WARNING "${SOURCE_DIR} is a shallow clone: its commit count, and so the version, "
                        "is too low (git fetch --unshallow)")
      endif()
      git(tag_commit rev-parse --verify --quiet "refs/tags/v${VERSION}^{commit}")
      git(full_head rev-parse HEAD)
      if(tag_commit_rc EQUAL 0 AND tag_commit STREQUAL full_head)
        set(full_version "${VERSION}")
      else()
        set(after_release FALSE)
        if(tag_commit_rc EQUAL 0)
          git(ancestor merge-base --is-ancestor "${tag_commit}" HEAD)
          if(ancestor_rc EQUAL 0)
            set(after_release TRUE)
          endif()
        endif()
        if(after_release)
          set(sep "+")
        else()
          set(sep "~")
        endif()
        set(full_version "${VERSION}${sep}git${day}.${count}.${head}")
      endif()
    endif()
  endif()
endif()

if(NOT full_version MATCHES "^[0-9][A-Za-z0-9.+~]*$")
  message(FATAL_ERROR "'${full_version}' is no Debian version")
endif()

function(write_if_changed path content)
  set(old "")
  if(EXISTS "${path}")
    file(READ "${path}" old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE "${path}" "${content}")
  endif()
endfunction()

file(MAKE_DIRECTORY "${OUT_DIR}")
write_if_changed("${OUT_DIR}/version.txt" "${full_version}\n")
string(CONCAT header "#pragma once\n// Written by the build from git; see packaging/version.cmake.\n"
                     "#define ZK3_VERSION \"${full_version}\"\n")
write_if_changed("${OUT_DIR}/zk3_version.h" "${header}")

if(DEFINED MAINTAINER)
  # The date of the commit built, so that the same commit packs the same file;
  # outside git the time of the build (or SOURCE_DATE_EPOCH).
  if(commit_date STREQUAL "")
    string(TIMESTAMP commit_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  endif()
  if(commit STREQUAL "")
    set(entry "Build of version ${full_version} outside git.")
  else()
    set(entry "Build of commit ${commit}.")
  endif()
  string(CONCAT changelog "zk3konfig (${full_version}) unstable; urgency=medium\n\n"
                          "  * ${entry}\n\n -- ${MAINTAINER}  ${commit_date}\n")
  set(text "${OUT_DIR}/changelog")
  write_if_changed("${text}" "${changelog}")
  if(NOT EXISTS "${text}.gz" OR "${text}" IS_NEWER_THAN "${text}.gz")
    set(IN "${text}")
    set(OUT "${text}.gz")
    include("${CMAKE_CURRENT_LIST_DIR}/gzip.cmake")
  endif()
endif()
