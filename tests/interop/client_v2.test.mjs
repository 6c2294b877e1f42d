import assert from 'node:assert/strict';
import { test } from 'node:test';

import { Client } from '@modelcontextprotocol/client';
import { StdioClientTransport } from '@modelcontextprotocol/client/stdio';

import { runSession } from './sdk_scenario.mjs';

// The server speaks one protocol version whatever the client asks for.
function speaksTheServersVersion(client) {
  assert.equal(client.getNegotiatedProtocolVersion(), '2024-11-05');
}

test('TypeScript client 2.x, default negotiation: a whole host session', async () => {
  await runSession({ Client, StdioClientTransport, afterConnect: speaksTheServersVersion });
});

// Probes with server/discover first and must fall back to initialize.
test('TypeScript client 2.x, automatic negotiation: a whole host session', async () => {
  await runSession({
    Client,
    StdioClientTransport,
    clientOptions: { versionNegotiation: { mode: 'auto' } },
    afterConnect: speaksTheServersVersion,
  });
});
