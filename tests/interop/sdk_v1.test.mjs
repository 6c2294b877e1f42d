import { test } from 'node:test';

import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

import { runSession } from './sdk_scenario.mjs';

test('TypeScript SDK 1.x client: a whole host session', async () => {
  await runSession({ Client, StdioClientTransport });
});
