import assert from 'node:assert/strict';
import { test } from 'node:test';

import { Client } from '@modelcontextprotocol/client';
import { StdioClientTransport } from '@modelcontextprotocol/client/stdio';

import { runSession } from './sdk_scenario.mjs';

function speaksLegacy(client) {
  assert.equal(client.getNegotiatedProtocolVersion(), '2024-11-05');
}

function speaksModern(client) {
  assert.equal(client.getNegotiatedProtocolVersion(), '2026-07-28');
}

// The modern list alone carries a title and hints per tool; hosts skip their
// confirmation prompt for the read-only ones.
const creates = [
  'create_audio_task',
  'create_customised_audio',
  'create_customised_person',
  'create_upload_url',
  'create_video',
];
const deletes = ['delete_customised_audio', 'delete_customised_person', 'delete_file', 'delete_video'];

function modernLook(tools) {
  for (const tool of tools) {
    assert.ok(tool.title, `${tool.name} has no title`);
    const hints = tool.annotations;
    assert.equal(hints.openWorldHint, true, tool.name);
    if (creates.includes(tool.name)) {
      assert.deepEqual([hints.readOnlyHint, hints.destructiveHint], [false, false], tool.name);
    } else if (deletes.includes(tool.name)) {
      assert.deepEqual([hints.readOnlyHint, hints.destructiveHint], [false, true], tool.name);
    } else {
      assert.equal(hints.readOnlyHint, true, tool.name);
    }
  }
  const video = tools.find((tool) => tool.name === 'create_video');
  assert.doesNotMatch(JSON.stringify(video.inputSchema.properties.person), /"required"/);
}

function legacyLook(tools) {
  for (const tool of tools) {
    assert.equal(tool.title, undefined, tool.name);
    assert.deepEqual(tool.annotations, { destructiveHint: true, openWorldHint: true }, tool.name);
  }
}

test('TypeScript client 2.x, default negotiation: a whole host session', async () => {
  await runSession({
    Client,
    StdioClientTransport,
    afterConnect: speaksLegacy,
    afterList: legacyLook,
  });
});

// Probes with server/discover first and stays modern.
test('TypeScript client 2.x, automatic negotiation: a whole modern session', async () => {
  await runSession({
    Client,
    StdioClientTransport,
    clientOptions: { versionNegotiation: { mode: 'auto' } },
    afterConnect: speaksModern,
    afterList: modernLook,
  });
});

test('TypeScript client 2.x, pinned to 2026-07-28: a whole modern session', async () => {
  await runSession({
    Client,
    StdioClientTransport,
    clientOptions: { versionNegotiation: { mode: { pin: '2026-07-28' } } },
    afterConnect: speaksModern,
    afterList: modernLook,
  });
});

// With the modern era switched off the probe is refused as before and the
// client falls back to initialize.
test('TypeScript client 2.x, automatic negotiation, MCP_ERAS=legacy: falls back', async () => {
  await runSession({
    Client,
    StdioClientTransport,
    clientOptions: { versionNegotiation: { mode: 'auto' } },
    serverEnv: { MCP_ERAS: 'legacy' },
    afterConnect: speaksLegacy,
    afterList: legacyLook,
  });
});
