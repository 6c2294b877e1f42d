'use strict';
// Which platform package carries the server for a Node.js platform and
// architecture. Kept apart from the launcher so that every pair can be
// tested on any machine.

const builds = {
  'linux-x64': { package: 'orvane-mcp-linux-x64', file: 'bin/orvane-mcp' },
  'linux-arm64': { package: 'orvane-mcp-linux-arm64', file: 'bin/orvane-mcp' },
  'win32-x64': { package: 'orvane-mcp-win32-x64', file: 'bin/orvane-mcp.exe' },
};

const sourceBuild =
  'build it from source (see "Build from source" in the README) and name that binary in ' +
  'ORVANE_MCP_BINARY';

// The package and the binary's path inside it, or null when there is no build.
function buildFor(platform, arch) {
  return builds[`${platform}-${arch}`] || null;
}

// The one line a platform without a build gets.
function unsupportedMessage(platform, arch) {
  return `orvane-mcp: no prebuilt server for ${platform}-${arch}; ${sourceBuild}`;
}

// The one line for a supported platform whose package npm did not install
// (an install with --omit=optional, or a lock file made on another system).
function missingMessage(build) {
  return `orvane-mcp: the package ${build.package} is not installed; reinstall without ` +
    `--omit=optional, or ${sourceBuild}`;
}

module.exports = { builds, buildFor, unsupportedMessage, missingMessage };
