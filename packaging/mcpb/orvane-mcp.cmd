@echo off
rem The bundle's Windows entry, run by cmd.exe: starts the server beside it
rem with the arguments, environment and streams it was given, and what a host
rem that knows only the bundle's form leaves to the bundle:
rem   SOURCE_DIR   left empty in the form: %LOCALAPPDATA%\orvane-mcp, this
rem                user's own folder for the token cache, made when missing
rem                (it takes the access list of the user's profile)
rem   MCP_BANNER   stderr unless set: hosts want only MCP messages on stdout
setlocal EnableExtensions DisableDelayedExpansion
if "%SOURCE_DIR%"=="" (
  if not defined LOCALAPPDATA (
    echo orvane-mcp: LOCALAPPDATA is not set: choose a token cache folder in the bundle's settings 1>&2
    exit /b 1
  )
  call :per_user || exit /b 1
)
if not defined MCP_BANNER set "MCP_BANNER=stderr"
"%~dp0orvane-mcp.exe" %*
exit /b %ERRORLEVEL%

:per_user
set "SOURCE_DIR=%LOCALAPPDATA%\orvane-mcp"
if not exist "%SOURCE_DIR%\" mkdir "%SOURCE_DIR%" || exit /b 1
exit /b 0
