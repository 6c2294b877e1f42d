@echo off
rem The bundle's Windows entry, run by cmd.exe: starts the server beside it
rem with the arguments, environment and streams it was given, and what a host
rem that knows only the bundle's form leaves to the bundle:
rem   SOURCE_DIR   left empty in the form: %LOCALAPPDATA%\orvane-mcp, this
rem                user's own folder for the token cache, made when missing
rem                (it takes the access list of the user's profile)
rem   MCP_BANNER   stderr unless set: hosts want only MCP messages on stdout
setlocal EnableExtensions DisableDelayedExpansion
if not "%SOURCE_DIR%"=="" goto start
if not defined LOCALAPPDATA (
  echo orvane-mcp: LOCALAPPDATA is not set: choose a token cache folder in the bundle's settings 1>&2
  exit /b 1
)
set "SOURCE_DIR=%LOCALAPPDATA%\orvane-mcp"
if exist "%SOURCE_DIR%\" goto start
mkdir "%SOURCE_DIR%"
if errorlevel 1 exit /b 1
:start
if not defined MCP_BANNER set "MCP_BANNER=stderr"
"%~dp0orvane-mcp.exe" %*
exit /b %ERRORLEVEL%
